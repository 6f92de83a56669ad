#include "mainwindow/main_frame/alert_sound.h"

#include <QDir>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

namespace mainframe {

extern const uint8_t kAlertSoundWave[];
extern const size_t kAlertSoundWaveSize;

std::span<const uint8_t> AlertSoundWave() {
  return {kAlertSoundWave, kAlertSoundWaveSize};
}

struct AlertSound::Player {
  QTemporaryFile file{QStringLiteral("%1/vovuzozo-alert-XXXXXX.wav").arg(QDir::tempPath())};
  QSoundEffect effect;
  bool ready = false;

  Player() {
    if (!file.open()) return;
    const auto wave = AlertSoundWave();
    if (file.write(reinterpret_cast<const char*>(wave.data()), qint64(wave.size())) != qint64(wave.size()))
      return;
    file.flush();
    effect.setSource(QUrl::fromLocalFile(file.fileName()));
    ready = true;
  }
};

AlertSound::AlertSound() = default;
AlertSound::~AlertSound() = default;

void AlertSound::Release() {
  player_.reset();
}

void AlertSound::Play() {
  ++requests_;
  // Made on first use: most runs never play it.
  if (!player_) player_ = std::make_unique<Player>();
  if (!player_->ready) return;
  if (player_->effect.isPlaying()) player_->effect.stop();
  player_->effect.play();
}

}  // namespace mainframe
