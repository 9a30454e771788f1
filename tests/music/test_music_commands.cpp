// The command strings over a device that records what it is asked: each of the six strings
// is one typed call and gives back the device's result; anything else is refused before any
// device hears of it; and the status query's reply is written into its buffer as far as it
// fits, or not at all when the device fails.
#include "support/fakes.h"

#include "music/command_strings.h"

#include <QtTest>

using namespace olvenna;

using namespace ApiDeclarations;

using Calls = QList<QByteArray>;
using Mode = SoundDevice::Mode;
// Lets QTest carry a Mode in a data column. It must stand at global scope, outside any namespace,
// and before the first addColumn<Mode>.
Q_DECLARE_METATYPE(SoundDevice::Mode)

namespace {

// Fills the reply buffer before each call, so that every byte the command writes, and every byte
// it leaves alone, can be seen. Tests write into a copy: data() detaches it, and this one keeps
// its blanks.
const QByteArray Blanks(16, ' ');

int32_t send(SoundDevice& device, const QByteArray& command, char* reply = nullptr, uint32_t length = 0)
{
    return mciSendString(device, command.constData(), reply, length, 0);
}

} // namespace

// QTest runs each test once for every row of the function with the same name and `_data` added.
// The names and types in addColumn() must match those in QFETCH, or the test stops at run time.
class TestMusicCommands : public QObject {
    Q_OBJECT

private slots:
    void oneCallEach_data();
    void oneCallEach();
    void unknownCommands_data();
    void unknownCommands();
    void statusReply_data();
    void statusReply();
};

void TestMusicCommands::oneCallEach_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("call");

    // The second column is what RecordingSound notes down, not part of the command. "from 0" must
    // arrive as a play from the start, distinct from the plain play of the row above.
    QTest::newRow("play notify") << QByteArray("play MIDI notify") << QByteArray("play");
    QTest::newRow("play from 0") << QByteArray("play MIDI from 0") << QByteArray("play from start");
    QTest::newRow("seek to start") << QByteArray("seek MIDI to start") << QByteArray("seek to start");
    QTest::newRow("close notify") << QByteArray("close MIDI notify") << QByteArray("close");
    // The quotes and the alias are stripped; only the name between them reaches the device.
    QTest::newRow("open") << QByteArray("open \"bgm.wav\" alias MIDI") << QByteArray("open bgm.wav");
    QTest::newRow("open an absolute path with blanks")
        << QByteArray("open \"/my games/曲 の フォルダ/bgm 1.wav\" alias MIDI")
        << QByteArray("open /my games/曲 の フォルダ/bgm 1.wav");
    // The name is the local 8-bit encoding's bytes, handed on as they are, never decoded.
    QTest::newRow("open bytes that are not UTF-8")
        << QByteArray("open \"\x8b\xc8\x81\x40.wav\" alias MIDI") << QByteArray("open \x8b\xc8\x81\x40.wav");
    // The shortest name accepted; the empty one is among the refused commands below.
    QTest::newRow("open a name of one character") << QByteArray("open \"a\" alias MIDI") << QByteArray("open a");
    // The suffix has to be matched at the end of the string. A search for the first " alias MIDI"
    // would cut this name down to "x".
    QTest::newRow("open a name holding the words of the suffix")
        << QByteArray("open \"x alias MIDI\" alias MIDI") << QByteArray("open x alias MIDI");
    QTest::newRow("open a name with a single quote")
        << QByteArray("open \"it's.wav\" alias MIDI") << QByteArray("open it's.wav");
}

void TestMusicCommands::oneCallEach()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, call);
    // Whatever the device answers is the string's result; the callback is never used.
    for (const SoundDevice::Result answer : {Ok, NotOpen, AliasInUse, FileMissing, FileUnplayable, PlaybackFailed}) {
        // A new device for each answer, so that its list holds the calls of this one command only.
        RecordingSound device;
        device.result = answer;
        QByteArray reply = Blanks;
        QCOMPARE(mciSendString(device, command.constData(), reply.data(), 15, 1), int32_t(answer));
        // Compares the whole list, so a second call, such as a status query on the side, would
        // fail as well as a wrong one.
        QCOMPARE(device.commands, Calls{call});
        QCOMPARE(reply, Blanks); // only the status query replies
    }
}

void TestMusicCommands::unknownCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    // Most rows are one step away from an accepted string: other case, a blank too many, another
    // alias, a quote missing or inside the name, a line break at the end. So matching must be
    // exact, with no trimming and no folding of case. The text also serves as the row's name.
    for (const char* command : {"", "play MIDI", "PLAY MIDI NOTIFY", "play midi notify", "status MIDI mode ",
             " status MIDI mode", "status MIDI  mode", "status MIDI position", "seek MIDI to end", "play MIDI from 10",
             "pause MIDI", "stop MIDI", "close MIDI", "close OTHER notify", "status OTHER mode",
             "open \"bgm.wav\" alias OTHER", "open bgm.wav alias MIDI", "open \"bgm.wav\"", "open \"\" alias MIDI",
             "open \"bgm.wav\" alias MIDI ", "open \"bgm.wav\" alias midi", "OPEN \"bgm.wav\" alias MIDI",
             "open \"a\"b.wav\" alias MIDI", "open \"\"\" alias MIDI", "open \"bgm.wav alias MIDI",
             "open \"bgm.wav\" alias MIDI\n", "play MIDI notify\r\n"})
        QTest::newRow(command) << QByteArray(command);
}

void TestMusicCommands::unknownCommands()
{
    QFETCH(QByteArray, command);
    RecordingSound device;
    QByteArray reply = Blanks;
    QCOMPARE(send(device, command, reply.data(), 15), UnknownCommand);
    // A refusal alone is not enough: the device must not have been called, nor the buffer touched.
    QCOMPARE(device.commands, Calls());
    QCOMPARE(reply, Blanks);
    // A null command is refused like an unknown one. It does not depend on the row and is simply
    // repeated for each.
    QCOMPARE(mciSendString(device, nullptr, reply.data(), 15, 0), UnknownCommand);
    QCOMPARE(device.commands, Calls());
}

void TestMusicCommands::statusReply_data()
{
    QTest::addColumn<Mode>("mode");
    // Kept as an int, since only Mode is declared as a metatype here; statusReply() casts it back
    // to a Result.
    QTest::addColumn<int>("answer"); // the device's result
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<uint32_t>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("written"); // all 16 bytes afterwards

    // The size is given because the text holds a NUL, at which QByteArray would otherwise stop. 7
    // letters, the NUL and 8 blanks make 16, and the blanks show that nothing is written past the
    // NUL.
    const QByteArray stopped("stopped\0        ", 16);
    QTest::newRow("15, as the music timer gives") << Mode::Stopped << int(Ok) << true << 15u << int(Ok) << stopped;
    QTest::newRow("playing") << Mode::Playing << int(Ok) << true << 15u << int(Ok)
                             << QByteArray("playing\0        ", 16);
    // The length counts the NUL: 7 letters and the NUL need 8.
    QTest::newRow("8: just enough") << Mode::Stopped << int(Ok) << true << 8u << int(Ok) << stopped;
    // A reply too long is cut and still ended by a NUL: 7 bytes hold "stoppe" and the NUL. The
    // result tells the caller that it was cut.
    QTest::newRow("7: one short") << Mode::Stopped << int(Ok) << true << 7u << int(ReplyDoesNotFit)
                                  << QByteArray("stoppe\0         ", 16);
    QTest::newRow("4") << Mode::Playing << int(Ok) << true << 4u << int(ReplyDoesNotFit)
                       << QByteArray("pla\0            ", 16);
    QTest::newRow("1: the NUL alone") << Mode::Stopped << int(Ok) << true << 1u << int(ReplyDoesNotFit)
                                      << QByteArray("\0               ", 16);
    // With no room even for the NUL nothing may be written, unlike length 1 above.
    QTest::newRow("0: untouched") << Mode::Stopped << int(Ok) << true << 0u << int(ReplyDoesNotFit) << Blanks;
    // The pointer is null although the length claims 15 bytes, so the length alone must not lead
    // to a write. `reply` is not passed at all and keeps its blanks.
    QTest::newRow("no buffer") << Mode::Stopped << int(Ok) << false << 15u << int(ReplyDoesNotFit) << Blanks;
    // The device answers first: its failure is the result, whatever the buffer, which stays
    // as it was.
    QTest::newRow("not open") << Mode::Stopped << int(NotOpen) << true << 15u << int(NotOpen) << Blanks;
    QTest::newRow("not open, no buffer") << Mode::Stopped << int(NotOpen) << false << 15u << int(NotOpen) << Blanks;
    QTest::newRow("not open, length 0") << Mode::Stopped << int(NotOpen) << true << 0u << int(NotOpen) << Blanks;
    // The device has a mode to give as well as a failure, and that mode must not reach the buffer.
    QTest::newRow("playback failed") << Mode::Playing << int(PlaybackFailed) << true << 15u << int(PlaybackFailed)
                                     << Blanks;
}

void TestMusicCommands::statusReply()
{
    QFETCH(Mode, mode);
    QFETCH(int, answer);
    QFETCH(bool, buffer);
    QFETCH(uint32_t, length);
    QFETCH(int, result);
    QFETCH(QByteArray, written);
    RecordingSound device;
    device.statusReply = mode;
    // Set before the call: the fake gives back this result together with the mode.
    device.result = SoundDevice::Result(answer);
    QByteArray reply = Blanks;
    QCOMPARE(send(device, "status MIDI mode", buffer ? reply.data() : nullptr, length), result);
    // Compares all 16 bytes, including those beyond the length passed.
    QCOMPARE(reply, written);
    // The device is asked exactly once in every row, even where there is no buffer to write to.
    QCOMPARE(device.commands, Calls{"status"});
}

// Runs without a GUI application, so the test needs no display. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMusicCommands)
#include "test_music_commands.moc"
