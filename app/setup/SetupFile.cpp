#include "app/setup/SetupFile.h"

#include "app/FileWrite.h"

#include "data/Failure.h"
#include "data/FileRead.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <string>

using namespace zelkomo;

namespace {

constexpr char kFormat[] = "zelkomo-setup";
constexpr char kTruncate[] = "truncate";
constexpr char kKeepFractions[] = "keepFractions";

/// A whole number in range, or nothing.
std::optional<int64_t> wholeNumber(const QJsonValue& value, int64_t lowest, int64_t highest) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<int64_t>(number)))
        return std::nullopt;
    const auto whole = static_cast<int64_t>(number);
    if (whole < lowest || whole > highest)
        return std::nullopt;
    return whole;
}

/// "ファイルを開けません" with why, as far as the system tells it.
QString cannotOpenText(const std::string& path) {
    QString text = QStringLiteral("ファイルを開けません");
    switch (WhyCannotOpen(path)) {
    case OpenFailure::Missing:
        return text + QStringLiteral("（見つかりません）");
    case OpenFailure::Folder:
        return text + QStringLiteral("（フォルダーです）");
    case OpenFailure::Pipe:
        return text + QStringLiteral("（名前付きパイプ（FIFO）かソケットです）");
    case OpenFailure::Device:
        return text + QStringLiteral("（デバイスです）");
    case OpenFailure::Denied:
        return text + QStringLiteral("（読む権限がありません）");
    case OpenFailure::TooLong:
        return text + QStringLiteral("（パスが長すぎます）");
    case OpenFailure::Other:
        break;
    }
    return text;
}

QString badValue(const QString& key) {
    return QStringLiteral("「%1」の値が読めません").arg(key);
}

/// Mode and move of each position.
QString readPositions(const QJsonValue& value, WindowSetup& setup) {
    if (value.isUndefined())
        return {};
    const QJsonArray positions = value.toArray();
    if (!value.isArray() || positions.size() > zelkomo::kPositionCount)
        return badValue(QStringLiteral("positions"));
    for (qsizetype p = 0; p < positions.size(); ++p) {
        const QJsonObject position = positions[p].toObject();
        const std::optional<int64_t> mode = wholeNumber(position.value(QLatin1String("mode")), -1, 2);
        const QJsonValue move = position.value(QLatin1String("move"));
        if (!positions[p].isObject() || !mode || !(move.isUndefined() || move.isString()))
            return badValue(QStringLiteral("positions"));
        setup.modes[static_cast<std::size_t>(p)] = static_cast<int>(*mode);
        if (move.isString())
            setup.fixedMoves[static_cast<std::size_t>(p)] = move.toString();
    }
    return {};
}

QString readRates(const QJsonValue& value, WindowSetup& setup) {
    if (value.isUndefined())
        return {};
    if (!value.isObject())
        return badValue(QStringLiteral("rates"));
    const QJsonObject rates = value.toObject();
    for (auto it = rates.begin(); it != rates.end(); ++it) {
        int index = 0;
        while (index < kRateCount && it.key() != QLatin1String(RateKey(index)))
            ++index;
        const std::optional<int64_t> rate =
            wholeNumber(it.value(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (index == kRateCount || !rate)
            return badValue(QStringLiteral("rates.") + it.key());
        setup.rates[static_cast<std::size_t>(index)] = static_cast<int32_t>(*rate);
    }
    return {};
}

} // namespace

QByteArray SetupToJson(const WindowSetup& setup) {
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String(kFormat));
    root.insert(QLatin1String("version"), kSetupVersion);
    root.insert(QLatin1String("character"), setup.character);
    QJsonArray positions;
    for (std::size_t p = 0; p < setup.modes.size(); ++p) {
        QJsonObject position;
        position.insert(QLatin1String("mode"), setup.modes[p]);
        if (setup.fixedMoves[p])
            position.insert(QLatin1String("move"), *setup.fixedMoves[p]);
        positions.append(position);
    }
    root.insert(QLatin1String("positions"), positions);
    root.insert(QLatin1String("candidates"), QJsonArray::fromStringList(setup.candidates));
    root.insert(QLatin1String("hitState"), setup.hitState);
    QJsonObject rates;
    for (int index = 0; index < kRateCount; ++index) {
        if (const std::optional<int32_t>& rate = setup.rates[static_cast<std::size_t>(index)])
            rates.insert(QLatin1String(RateKey(index)), *rate);
    }
    if (!rates.isEmpty())
        root.insert(QLatin1String("rates"), rates);
    if (setup.method)
        root.insert(QLatin1String("method"),
                    QLatin1String(*setup.method == CalcMethod::KeepFractions ? kKeepFractions : kTruncate));
    if (setup.rules)
        root.insert(QLatin1String("rules"), *setup.rules);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString SetupFromJson(const QByteArray& json, WindowSetup& setup) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("JSON として読めません（%1 バイト目: %2）")
            .arg(parseError.offset + 1)
            .arg(parseError.errorString());
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
        return QStringLiteral("Zelkomo のセットアップではありません");
    const std::optional<int64_t> version =
        wholeNumber(root.value(QLatin1String("version")), 1, std::numeric_limits<int32_t>::max());
    if (!version)
        return badValue(QStringLiteral("version"));
    if (*version > kSetupVersion)
        return QStringLiteral("新しい版（%1）のセットアップです。この版で読めるのは版 %2 までです")
            .arg(*version)
            .arg(kSetupVersion);

    WindowSetup read;
    const QJsonValue character = root.value(QLatin1String("character"));
    if (!(character.isUndefined() || character.isString()))
        return badValue(QStringLiteral("character"));
    read.character = character.toString();
    if (QString error = readPositions(root.value(QLatin1String("positions")), read); !error.isEmpty())
        return error;
    const QJsonValue candidates = root.value(QLatin1String("candidates"));
    if (!(candidates.isUndefined() || candidates.isArray()))
        return badValue(QStringLiteral("candidates"));
    for (const QJsonValue name : candidates.toArray()) {
        if (!name.isString())
            return badValue(QStringLiteral("candidates"));
        read.candidates.push_back(name.toString());
    }
    const QJsonValue hitState = root.value(QLatin1String("hitState"));
    if (!hitState.isUndefined()) {
        const std::optional<int64_t> state = wholeNumber(hitState, -1, 2);
        if (!state)
            return badValue(QStringLiteral("hitState"));
        read.hitState = static_cast<int>(*state);
    }
    if (QString error = readRates(root.value(QLatin1String("rates")), read); !error.isEmpty())
        return error;
    const QJsonValue method = root.value(QLatin1String("method"));
    if (method == QJsonValue(QLatin1String(kTruncate)))
        read.method = CalcMethod::Truncate;
    else if (method == QJsonValue(QLatin1String(kKeepFractions)))
        read.method = CalcMethod::KeepFractions;
    else if (!method.isUndefined())
        return badValue(QStringLiteral("method"));
    const QJsonValue rules = root.value(QLatin1String("rules"));
    if (rules.isBool())
        read.rules = rules.toBool();
    else if (!rules.isUndefined())
        return badValue(QStringLiteral("rules"));
    setup = std::move(read);
    return {};
}

QString WriteSetupFile(const QString& path, const WindowSetup& setup) {
    return WriteWholeFile(path, SetupToJson(setup));
}

std::string NativeFilePath(const QString& path) {
#ifdef _WIN32
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FilePathText(const std::string& nativePath) {
#ifdef _WIN32
    return QString::fromStdString(nativePath);
#else
    return QFile::decodeName(QByteArray::fromStdString(nativePath));
#endif
}

QString ReadSetupFile(const QString& path, WindowSetup& setup) {
    return ReadSetupFile(NativeFilePath(path), setup);
}

QString ReadSetupFile(const std::string& nativePath, WindowSetup& setup) {
    std::string bytes;
    switch (ReadFileBounded(nativePath, kSetupFileLimit, bytes)) {
    case ReadResult::Read:
        break;
    case ReadResult::CannotOpen:
        return cannotOpenText(nativePath);
    case ReadResult::TooLarge:
        return QStringLiteral("上限の %1を超えています")
            .arg(QString::fromStdString(SizeLimitText(kSetupFileLimit)));
    }
    return SetupFromJson(QByteArray::fromStdString(bytes), setup);
}
