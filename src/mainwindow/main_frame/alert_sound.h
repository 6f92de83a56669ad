#pragma once
// The alert sound of live search hits: a short WAVE recording carried inside the program, played
// without blocking by the toolkit's sound clip.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ui {
class SoundClip;
}

namespace main_frame {

// The recording (RIFF/WAVE, 16-bit PCM mono).
std::span<const uint8_t> AlertSoundWave();

class AlertSound {
 public:
  AlertSound();
  ~AlertSound();
  AlertSound(const AlertSound&) = delete;
  AlertSound& operator=(const AlertSound&) = delete;

  // Starts playing and returns at once; a sound still playing starts again.
  void Play();
  // Stops the sound and frees the player (a later Play makes a new one).
  void Release();
  // Plays asked for so far (an output without sound hardware still counts them).
  int PlayRequests() const { return requests_; }

 private:
  std::unique_ptr<ui::SoundClip> player_;
  int requests_ = 0;
};

}  // namespace main_frame
