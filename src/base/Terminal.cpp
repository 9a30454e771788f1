#include "Terminal.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#include <langinfo.h>
#include <locale.h>

namespace olvenna {

namespace {

bool isUtf8OrPlain(const QByteArray& codeset)
{
    const QByteArray name = codeset.toUpper();
    return name.isEmpty() || name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" || name == "ASCII"
        || name == "US-ASCII";
}

QtMessageHandler qtHandler = nullptr;

// Qt's one notice that it took a locale of another encoding for UTF-8; everything else it says
// goes on as before.
void withoutLocaleNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Detected locale \""))
        && message.contains(QLatin1String("which is not UTF-8")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

void keepTerminalEncoding()
{
    (void)terminalCodeset();
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(withoutLocaleNotice);
}

QByteArray terminalCodeset()
{
    // Read once, from a locale of its own made from the environment: the process's locale is
    // left as it is (Qt sets its character type to UTF-8 whatever the environment says), and
    // the answer does not depend on whether anything has set it yet.
    static const QByteArray codeset = [] {
        const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
        if (locale == locale_t(0))
            return QByteArray();
        const QByteArray name(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return name;
    }();
    return codeset;
}

QByteArray encodeFor(const QString& text, const QByteArray& codeset)
{
    if (!isUtf8OrPlain(codeset)) {
        QStringEncoder encoder(codeset.constData());
        if (encoder.isValid())
            return encoder(text);
    }
    return text.toUtf8();
}

QString decodeFrom(const QByteArray& bytes, const QByteArray& codeset)
{
    if (!isUtf8OrPlain(codeset)) {
        QStringDecoder decoder(codeset.constData());
        if (decoder.isValid())
            return decoder(bytes);
    }
    return QString::fromUtf8(bytes);
}

bool writeToTerminal(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = encodeFor(text, terminalCodeset());
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size())
        && std::fflush(stream) == 0;
}

QString fromTerminal(const QByteArray& bytes) { return decodeFrom(bytes, terminalCodeset()); }

QString fileNameText(const QByteArray& bytes) { return decodeFrom(bytes, terminalCodeset()); }

QByteArray fileNameBytes(const QString& name) { return encodeFor(name, terminalCodeset()); }

QString echoedArgument(const QString& argument)
{
    constexpr qsizetype Most = 200;
    if (argument.size() <= Most)
        return argument;
    // Never half of a character that takes two.
    const qsizetype cut = argument.at(Most - 1).isHighSurrogate() ? Most - 1 : Most;
    return argument.left(cut) + u'…';
}

} // namespace olvenna
