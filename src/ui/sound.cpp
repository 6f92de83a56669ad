/*
 * Plays a recording held in memory: the Player writes it once to a temporary file that
 * QSoundEffect reads, and SoundClip forwards Ready, Play and Stop to that Player.
 */
#include "ui/sound.h"

#include <QDir>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

namespace ui {

// The sound effect plays files: the recording goes to a private temporary file first.
struct SoundClip::Player {
  QTemporaryFile file{QStringLiteral("%1/vovuzozo-sound-XXXXXX.wav").arg(QDir::tempPath())};
  QSoundEffect effect;
  bool ready = false;

  explicit Player(std::span<const uint8_t> wave) {
    // A failed open or a short write leaves ready false, so the clip stays silent and Play returns
    // at once.
    if (!file.open()) return;
    if (file.write(reinterpret_cast<const char*>(wave.data()), qint64(wave.size())) != qint64(wave.size()))
      return;
    file.flush();
    effect.setSource(QUrl::fromLocalFile(file.fileName()));
    ready = true;
  }
};

SoundClip::SoundClip(std::span<const uint8_t> wave) : player_(std::make_unique<Player>(wave)) {}

SoundClip::~SoundClip() = default;

bool SoundClip::Ready() const {
  return player_->ready;
}

void SoundClip::Play() {
  if (!player_->ready) return;
  // Stopping first makes a clip that is still playing start again from its beginning.
  if (player_->effect.isPlaying()) player_->effect.stop();
  player_->effect.play();
}

void SoundClip::Stop() {
  player_->effect.stop();
}

}  // namespace ui
