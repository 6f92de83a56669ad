// freightd: the reference freight-information service.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "freight_service.h"

namespace {

void Usage() {
  std::cerr
      << "usage: freightd --data DIR [--listen ADDR] [--port 8010] [--echo-port 6299] [--http-port 8888]\n"
         "                [--admin-port 0] [--seed N] [--simulate RATE] [--demo-adverts]\n"
         "                [--bus nats://HOST:PORT]\n";
}

bool ParsePort(const std::string& text, uint16_t* port) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  freightd::ServiceConfig config;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    bool ok = true;
    if (arg == "--data") {
      config.data_dir = value();
    } else if (arg == "--listen") {
      config.listen_address = value();
    } else if (arg == "--port") {
      ok = ParsePort(value(), &config.port);
    } else if (arg == "--echo-port") {
      ok = ParsePort(value(), &config.echo_port);
    } else if (arg == "--http-port") {
      ok = ParsePort(value(), &config.http_port);
    } else if (arg == "--admin-port") {
      ok = ParsePort(value(), &config.admin_port);
    } else if (arg == "--seed") {
      config.seed = static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
    } else if (arg == "--simulate") {
      config.simulate_rate = std::strtod(value().c_str(), nullptr);
      ok = config.simulate_rate >= 0 && config.simulate_rate <= 100000;
    } else if (arg == "--bus") {
      config.bus_url = value();
    } else if (arg == "--demo-adverts") {
      config.demo_adverts = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "freightd: bad argument " << arg << "\n";
      Usage();
      return 2;
    }
  }
  if (config.data_dir.empty()) {
    Usage();
    return 2;
  }

  // Signals are taken by this thread alone, with sigwait, once the service runs.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  freightd::FreightService service(config);
  freightd::ListeningPorts ports;
  try {
    ports = service.Start();
  } catch (const std::exception& e) {
    std::cerr << "freightd: " << e.what() << "\n";
    return 1;
  }
  std::cout << "listening tcp=" << ports.tcp << " udp=" << ports.udp << " http=" << ports.http
            << " admin=" << ports.admin << std::endl;
  int signal = 0;
  sigwait(&stop_signals, &signal);
  service.Stop();
  std::cout << "stopped" << std::endl;
  return 0;
}
