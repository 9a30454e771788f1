#pragma once
// The player's choices kept between runs, in the desktop's place for settings: an INI file in
// the XDG config folder ($XDG_CONFIG_HOME/olvenna/olvenna.ini), never in the game folder. A
// file that cannot be taken (broken, unreadable, not a file, written by a later version) is
// named in one warning line on stderr and the run starts from the first start's choices; the
// next change writes it afresh. Nothing is written while nothing changed.
#include "game/ChoiceStore.h"
#include "game/Choices.h"

#include <QString>
#include <optional>

namespace olvenna {

class Settings final : public ChoiceStore {
public:
    // The version this program writes; a file of a later one is left unread.
    static constexpr int Version = 1;
    // Beyond this the file is no settings file of ours: it is not read.
    static constexpr qint64 MostBytes = 64 * 1024;

    // The program's: the file in the XDG config folder, its warnings on stderr.
    Settings();
    // The file at `path`; its warnings are only kept, or also written on stderr.
    explicit Settings(QString path, bool warnOnStderr = false);

    const QString& path() const { return path_; }
    // The kept choices, or the first start's; a warning, when there is one, is in warning().
    Choices read();
    // Why the file was not taken, or could not be written; empty when all went well.
    const QString& warning() const { return warning_; }
    void keep(const Choices& choices) override;

private:
    QString fault(const QString& reason) const;
    // Why the file could not be taken, empty when `choices` holds what it says.
    QString take(Choices& choices) const;
    void warn(QString message);

    QString path_;
    bool warnOnStderr_ = false;
    std::optional<Choices> kept_; // what the file holds, when it was taken or written
    bool stale_ = false;          // the file is there but was not taken: it is replaced whole
    bool writeFailed_ = false;    // told once
    QString warning_;
};

} // namespace olvenna
