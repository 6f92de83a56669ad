#include "mainwindow/main_frame/alert_sound.h"

#include "ui/sound.h"

namespace main_frame {

extern const uint8_t kAlertSoundWave[];
extern const size_t kAlertSoundWaveSize;

std::span<const uint8_t> AlertSoundWave() {
  return {kAlertSoundWave, kAlertSoundWaveSize};
}

AlertSound::AlertSound() = default;
AlertSound::~AlertSound() = default;

void AlertSound::Release() {
  player_.reset();
}

void AlertSound::Play() {
  ++requests_;
  // Made on first use: most runs never play it.
  if (!player_) player_ = std::make_unique<ui::SoundClip>(AlertSoundWave());
  player_->Play();
}

}  // namespace main_frame
