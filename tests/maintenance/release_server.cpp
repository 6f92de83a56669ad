/*
 * Runs an httplib server on a background thread, bound to a free loopback port. The endless path
 * is served as a chunked stream. A catch-all GET handler counts each request by path under the
 * mutex, then answers with a registered redirect, a stored file or 404, in that order. Put, Remove
 * and Redirect change the same maps under that mutex, so tests can change content while the server
 * thread serves.
 */
#include "release_server.h"

#include <gtest/gtest.h>

#include "support/wait.h"

namespace maintenance::testing {

ReleaseServer::ReleaseServer() {
  // Registered before the catch-all pattern, so this path is answered here and is never counted or
  // looked up in files_.
  server_.Get(kEndlessPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream",
                                          [](size_t offset, httplib::DataSink& sink) {
                                            const std::string chunk(16384, 'x');
                                            // Bounded all the same, so that a client that never stops cannot
                                            // keep the test busy forever.
                                            if (offset >= (256u << 20)) {
                                              sink.done();
                                              return true;
                                            }
                                            return sink.write(chunk.data(), chunk.size());
                                          });
  });
  server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    ++requests_[request.path];
    if (const auto moved = redirects_.find(request.path); moved != redirects_.end()) {
      response.set_redirect(moved->second);
      return;
    }
    const auto file = files_.find(request.path);
    if (file == files_.end()) {
      response.status = 404;
      return;
    }
    response.set_content(file->second, "application/octet-stream");
  });
  // Binding before listening fixes the port that Url() uses before any request is made. The wait
  // below keeps a test's first request from arriving before the server runs.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  EXPECT_TRUE(testsupport::WaitFor([this] { return server_.is_running(); }));
}

ReleaseServer::~ReleaseServer() {
  // stop() ends listen_after_bind on the server thread, which can then be joined.
  server_.stop();
  thread_.join();
}

void ReleaseServer::Put(const std::string& path, const std::string& content) {
  std::lock_guard lock(mutex_);
  files_[path] = content;
}

void ReleaseServer::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

void ReleaseServer::Redirect(const std::string& path, const std::string& location) {
  std::lock_guard lock(mutex_);
  redirects_[path] = location;
}

int ReleaseServer::Requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

std::string ReleaseServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string ArgumentWriterScript(const std::string& output_file) {
  // Written under another name first, so that a reader never sees half the file.
  return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + output_file + ".tmp' && mv '" + output_file + ".tmp' '" +
         output_file + "'\n";
}

}  // namespace maintenance::testing
