// freightd: the reference freight-information service.
#include <csignal>
#include <iostream>
#include <string>

#include "freight_service.h"
#include "freightd_options.h"
#include "net/descriptor_limit.h"

int main(int argc, char** argv) {
  const freightd::FreightdOptions options = freightd::ParseFreightdOptions(argc, argv);
  if (options.action != freightd::FreightdAction::kRun) return freightd::FinishWithoutRunning(options);
  const freightd::ServiceConfig& config = options.config;

  // Signals are taken by this thread alone, with sigwait, once the service runs.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Every connection holds a descriptor: the soft limit alone would run out near a thousand.
  freightd::RaiseDescriptorLimit();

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
