#pragma once
// The live fan-out between service nodes over a NATS server: a node publishes on a subject, and
// every other node receives what is published under the live prefix (never its own messages).
#include <functional>
#include <string>

struct __natsConnection;
struct __natsSubscription;
struct __natsMsg;

namespace freightd {

class NatsBus {
 public:
  // Called on the client library's own thread, once per message received.
  using Receiver = std::function<void(const std::string& subject, const std::string& data)>;

  // Connects to `url` (nats://host:port) and listens to every live subject.
  // Throws std::runtime_error when the server cannot be reached.
  NatsBus(const std::string& url, Receiver receiver);
  ~NatsBus();
  NatsBus(const NatsBus&) = delete;
  NatsBus& operator=(const NatsBus&) = delete;

  // Hands the message to the client library, which sends it without waiting for an answer.
  // False when the connection is lost for good.
  bool Publish(const std::string& subject, const std::string& data);

 private:
  static void OnMessage(__natsConnection*, __natsSubscription*, __natsMsg* message, void* self);

  Receiver receiver_;
  __natsConnection* connection_ = nullptr;
  __natsSubscription* subscription_ = nullptr;
};

}  // namespace freightd
