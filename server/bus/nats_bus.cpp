#include "bus/nats_bus.h"

#include <nats/nats.h>

#include <stdexcept>

#include "bus/live_subjects.h"

namespace freightd {

NatsBus::NatsBus(const std::string& url, Receiver receiver) : receiver_(std::move(receiver)) {
  natsOptions* options = nullptr;
  natsStatus status = natsOptions_Create(&options);
  if (status == NATS_OK) status = natsOptions_SetURL(options, url.c_str());
  // A node that loses the bus keeps trying: its own sessions go on meanwhile.
  if (status == NATS_OK) status = natsOptions_SetMaxReconnect(options, -1);
  // The node delivers to its own sessions itself: what it publishes is not sent back to it.
  if (status == NATS_OK) status = natsOptions_SetNoEcho(options, true);
  if (status == NATS_OK) status = natsConnection_Connect(&connection_, options);
  natsOptions_Destroy(options);
  if (status == NATS_OK)
    status =
        natsConnection_Subscribe(&subscription_, connection_, kLiveSubjectsAll, &NatsBus::OnMessage, this);
  // The subscription is known to the server before this node's first publish.
  if (status == NATS_OK) status = natsConnection_Flush(connection_);
  if (status != NATS_OK) {
    const std::string reason = natsStatus_GetText(status);
    natsSubscription_Destroy(subscription_);
    natsConnection_Destroy(connection_);
    throw std::runtime_error("cannot use the bus " + url + ": " + reason);
  }
}

NatsBus::~NatsBus() {
  // Unsubscribing does not wait for a callback already running: draining does, so none runs
  // on a destroyed bus.
  if (natsSubscription_Drain(subscription_) == NATS_OK)
    natsSubscription_WaitForDrainCompletion(subscription_, 5000);
  else
    natsSubscription_Unsubscribe(subscription_);
  natsSubscription_Destroy(subscription_);
  natsConnection_Close(connection_);
  natsConnection_Destroy(connection_);
}

bool NatsBus::Publish(const std::string& subject, const std::string& data) {
  return natsConnection_Publish(connection_, subject.c_str(), data.data(), static_cast<int>(data.size())) ==
         NATS_OK;
}

void NatsBus::OnMessage(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
  const std::string subject = natsMsg_GetSubject(message);
  const std::string data(natsMsg_GetData(message), static_cast<size_t>(natsMsg_GetDataLength(message)));
  natsMsg_Destroy(message);
  static_cast<NatsBus*>(self)->receiver_(subject, data);
}

}  // namespace freightd
