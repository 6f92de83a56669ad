#pragma once
// A real HTTP server on a loopback port that serves files the test puts in it, counts requests
// per path, and has one endless stream for stopping downloads half-way.
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace maintenance::testing {

class ReleaseServer {
 public:
  ReleaseServer();
  ~ReleaseServer();

  // Serves content at path (replacing what was there); Remove makes the path answer 404.
  void Put(const std::string& path, const std::string& content);
  void Remove(const std::string& path);
  // Makes the path answer 302 to location.
  void Redirect(const std::string& path, const std::string& location);
  int Requests(const std::string& path) const;

  int port() const { return port_; }
  std::string Url(const std::string& path) const;

  // Path of a body without a length that never ends by itself (until the client goes away).
  static constexpr const char* kEndlessPath = "/endless";

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> redirects_;
  std::map<std::string, int> requests_;
};

// A small shell script that writes its arguments, one a line, to output_file.
std::string ArgumentWriterScript(const std::string& output_file);

}  // namespace maintenance::testing
