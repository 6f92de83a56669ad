#pragma once
// ui::SoundClip: a short recording carried in the program (RIFF/WAVE), played without blocking.
#include <cstdint>
#include <memory>
#include <span>

namespace ui {

class SoundClip {
 public:
  // Hands the recording to the sound output (through a private temporary file).
  explicit SoundClip(std::span<const uint8_t> wave);
  ~SoundClip();
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;

  // False when the recording could not be handed to the sound output.
  bool Ready() const;
  // Starts playing and returns at once; a clip still playing starts again.
  void Play();
  void Stop();

 private:
  struct Player;
  std::unique_ptr<Player> player_;
};

}  // namespace ui
