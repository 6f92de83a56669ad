#pragma once
// ConnectionUpkeep: server selection and connection upkeep for a session client. It measures how
// quickly each known server answers (datagram echo probes and stream connect probes), keeps the
// address the user named, and runs the connection tasks that try the servers fastest first, fall
// back to the built-in address when none answered, and hand a fresh connection to the session.
//
// Threads: the echo receiver for the life of the object, echo senders, connect probes and
// connection tasks; Stop() ends and joins them all. At most one connection task and one round of
// connect probes run at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sotp/server_selection.h"
#include "sotp/session_options.h"
#include "sotp/thread_set.h"

namespace platform {
class Clock;
}

namespace sotp {

// What connection tasks do with the session's connection; called on the task's thread.
class ConnectionHost {
 public:
  virtual ~ConnectionHost() = default;
  // The client is stopped: no task starts, no further attempt is made.
  virtual bool HostStopped() const = 0;
  // A connection is up.
  virtual bool HostConnected() const = 0;
  // Replaces the socket by a fresh one and connects it to the target; true when connected.
  virtual bool ConnectFresh(const std::string& target, int port) = 0;
  // A task connected: the session opens on the new connection.
  virtual void FreshConnectionMade() = 0;
  // The task's last attempt failed: the connection is lost (and another task is asked for).
  virtual void AllAttemptsFailed() = 0;
};

class ConnectionUpkeep {
 public:
  ConnectionUpkeep(const SessionOptions& options, platform::Clock& clock, ConnectionHost& host);
  ConnectionUpkeep(const ConnectionUpkeep&) = delete;
  ConnectionUpkeep& operator=(const ConnectionUpkeep&) = delete;
  ~ConnectionUpkeep();

  // The probes of a new client: the echo socket with its receiver, one echo run, connect probes.
  void StartProbes();
  // Ends every thread and waits for them; nothing starts afterwards.
  void Stop();

  // Starts a connection task, or, while one runs, has it run once more when it leaves no
  // connection behind. A task never replaces a working connection.
  void RequestTask();
  bool TaskRunning() const;

  // Keeps the text when it is a dotted IPv4 address, else empties the preferred address.
  void SetUserServer(const std::string& address);
  void SetUserServerOnly(bool only);
  std::string UserServer() const;
  // The address of the last connection attempt.
  std::string CurrentServer() const;
  const std::vector<std::string>& ServerList() const { return options_.servers; }
  ProbeResults ProbeResultsSnapshot() const;
  // Sends one echo probe to every server (empties the probe results first).
  void RunEchoSender();
  // Empties the candidate list and starts one connect probe per server, unless the previous
  // round still waits on a server.
  void StartConnectProbes();
  // Connection attempts made so far (targets in order); for diagnostics.
  std::vector<std::string> AttemptLog() const;

 private:
  void RunTasks();
  // One connection task: true when its last attempt failed.
  bool ConnectionTask();
  void EchoReceiverLoop();
  void SendEchoProbes();
  void ConnectProbe(const std::string& entry);
  bool Ending() const { return stopping_.load() || host_.HostStopped(); }

  const SessionOptions options_;
  platform::Clock& clock_;
  ConnectionHost& host_;
  std::atomic<bool> stopping_{false};

  mutable std::mutex selection_mutex_;  // preferred, current, candidates, attempt log
  std::string preferred_;
  bool preferred_only_ = false;
  std::string current_server_;
  std::vector<std::string> candidates_;
  std::vector<std::string> attempts_;
  mutable std::mutex results_mutex_;
  ProbeResults results_;
  int probe_fd_ = -1;
  std::atomic<size_t> probes_running_{0};  // connect probes of the current round still under way

  mutable std::mutex task_mutex_;
  bool task_running_ = false;
  bool task_requested_ = false;
  bool task_started_once_ = false;
  uint32_t last_task_start_ = 0;

  ThreadSet threads_;  // declared last: stopped before the fields its threads use
};

}  // namespace sotp
