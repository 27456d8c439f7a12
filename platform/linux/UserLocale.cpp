// Linux has no Windows locale numbers: the user's locale is Qt's default
// locale (the system's, from LC_ALL, LC_MESSAGES or LANG, unless the program
// chose another), and a table gives the Windows identifier and abbreviation of
// the locales Windows numbers. A locale Windows has no number for answers as
// Windows does for such locales, with LOCALE_CUSTOM_UNSPECIFIED (0x1000).
#include "platform/UserLocale.h"

#include "platform/TextEncoding.h"

#include <QLocale>
#include <QString>

namespace platform {
namespace {

// One table row: a Qt language and territory, both of which must match for the row to apply, with
// the Windows language id and abbreviation.
struct WinLocale {
    QLocale::Language language;
    QLocale::Territory territory;
    quint16 langId;
    const char* pszAbbrev;
};

// Windows' LANGIDs and three-letter abbreviations.
constexpr WinLocale kWinLocales[] = {
    {QLocale::Afrikaans, QLocale::SouthAfrica, 0x0436, "AFK"},
    {QLocale::Albanian, QLocale::Albania, 0x041c, "SQI"},
    {QLocale::Arabic, QLocale::SaudiArabia, 0x0401, "ARA"},
    {QLocale::Arabic, QLocale::Egypt, 0x0c01, "ARE"},
    {QLocale::Belarusian, QLocale::Belarus, 0x0423, "BEL"},
    {QLocale::Bulgarian, QLocale::Bulgaria, 0x0402, "BGR"},
    {QLocale::Catalan, QLocale::Spain, 0x0403, "CAT"},
    {QLocale::Chinese, QLocale::Taiwan, 0x0404, "CHT"},
    {QLocale::Chinese, QLocale::China, 0x0804, "CHS"},
    {QLocale::Chinese, QLocale::HongKong, 0x0c04, "ZHH"},
    {QLocale::Chinese, QLocale::Singapore, 0x1004, "ZHI"},
    {QLocale::Croatian, QLocale::Croatia, 0x041a, "HRV"},
    {QLocale::Czech, QLocale::Czechia, 0x0405, "CSY"},
    {QLocale::Danish, QLocale::Denmark, 0x0406, "DAN"},
    {QLocale::Dutch, QLocale::Netherlands, 0x0413, "NLD"},
    {QLocale::Dutch, QLocale::Belgium, 0x0813, "NLB"},
    {QLocale::English, QLocale::UnitedStates, 0x0409, "ENU"},
    {QLocale::English, QLocale::UnitedKingdom, 0x0809, "ENG"},
    {QLocale::English, QLocale::Australia, 0x0c09, "ENA"},
    {QLocale::English, QLocale::Canada, 0x1009, "ENC"},
    {QLocale::English, QLocale::NewZealand, 0x1409, "ENZ"},
    {QLocale::English, QLocale::Ireland, 0x1809, "ENI"},
    {QLocale::English, QLocale::SouthAfrica, 0x1c09, "ENS"},
    {QLocale::English, QLocale::India, 0x4009, "ENN"},
    {QLocale::Estonian, QLocale::Estonia, 0x0425, "ETI"},
    {QLocale::Basque, QLocale::Spain, 0x042d, "EUQ"},
    {QLocale::Finnish, QLocale::Finland, 0x040b, "FIN"},
    {QLocale::French, QLocale::France, 0x040c, "FRA"},
    {QLocale::French, QLocale::Belgium, 0x080c, "FRB"},
    {QLocale::French, QLocale::Canada, 0x0c0c, "FRC"},
    {QLocale::French, QLocale::Switzerland, 0x100c, "FRS"},
    {QLocale::Galician, QLocale::Spain, 0x0456, "GLC"},
    {QLocale::German, QLocale::Germany, 0x0407, "DEU"},
    {QLocale::German, QLocale::Switzerland, 0x0807, "DES"},
    {QLocale::German, QLocale::Austria, 0x0c07, "DEA"},
    {QLocale::Greek, QLocale::Greece, 0x0408, "ELL"},
    {QLocale::Hebrew, QLocale::Israel, 0x040d, "HEB"},
    {QLocale::Hindi, QLocale::India, 0x0439, "HIN"},
    {QLocale::Hungarian, QLocale::Hungary, 0x040e, "HUN"},
    {QLocale::Icelandic, QLocale::Iceland, 0x040f, "ISL"},
    {QLocale::Indonesian, QLocale::Indonesia, 0x0421, "IND"},
    {QLocale::Italian, QLocale::Italy, 0x0410, "ITA"},
    {QLocale::Italian, QLocale::Switzerland, 0x0810, "ITS"},
    {QLocale::Japanese, QLocale::Japan, 0x0411, "JPN"},
    {QLocale::Korean, QLocale::SouthKorea, 0x0412, "KOR"},
    {QLocale::Latvian, QLocale::Latvia, 0x0426, "LVI"},
    {QLocale::Lithuanian, QLocale::Lithuania, 0x0427, "LTH"},
    {QLocale::Malay, QLocale::Malaysia, 0x043e, "MSL"},
    {QLocale::NorwegianBokmal, QLocale::Norway, 0x0414, "NOR"},
    {QLocale::Persian, QLocale::Iran, 0x0429, "FAR"},
    {QLocale::Polish, QLocale::Poland, 0x0415, "PLK"},
    {QLocale::Portuguese, QLocale::Brazil, 0x0416, "PTB"},
    {QLocale::Portuguese, QLocale::Portugal, 0x0816, "PTG"},
    {QLocale::Romanian, QLocale::Romania, 0x0418, "ROM"},
    {QLocale::Russian, QLocale::Russia, 0x0419, "RUS"},
    {QLocale::Slovak, QLocale::Slovakia, 0x041b, "SKY"},
    {QLocale::Slovenian, QLocale::Slovenia, 0x0424, "SLV"},
    {QLocale::Spanish, QLocale::Spain, 0x0c0a, "ESN"},
    {QLocale::Spanish, QLocale::Mexico, 0x080a, "ESM"},
    {QLocale::Spanish, QLocale::Argentina, 0x2c0a, "ESS"},
    {QLocale::Swedish, QLocale::Sweden, 0x041d, "SVE"},
    {QLocale::Thai, QLocale::Thailand, 0x041e, "THA"},
    {QLocale::Turkish, QLocale::Turkey, 0x041f, "TRK"},
    {QLocale::Ukrainian, QLocale::Ukraine, 0x0422, "UKR"},
    {QLocale::Urdu, QLocale::Pakistan, 0x0420, "URD"},
    {QLocale::Urdu, QLocale::India, 0x0820, "URI"},
    {QLocale::Vietnamese, QLocale::Vietnam, 0x042a, "VIT"},
    {QLocale::Welsh, QLocale::UnitedKingdom, 0x0452, "CYM"},
};

// The language id answered for a locale with no row, which UserLocaleInfo writes as "1000".
constexpr quint16 kCustomUnspecified = 0x1000;

// The user's locale; the POSIX locale stands for US English, as Qt's C locale writes it.
QLocale UserLocale()
{
    const QLocale locale;
    // Under the POSIX locale the lookup therefore finds the en-US row, 0x0409 and "ENU".
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

// Returns the first row matching both language and territory, else null: German in Luxembourg has
// no row even though German in Germany does.
const WinLocale* FindWinLocale(const QLocale& locale)
{
    // A linear scan on every call; the result depends only on which row matches, not on the
    // table's order, since no two rows share a language and territory.
    for (const WinLocale& entry : kWinLocales) {
        if (entry.language == locale.language() && entry.territory == locale.territory())
            return &entry;
    }
    return nullptr;
}

// Upper-cases only the first character, because Qt's native names may begin in lower case:
// "français" becomes "Français".
QString Capitalised(QString str)
{
    if (!str.isEmpty())
        str[0] = str[0].toUpper();
    return str;
}

} // namespace

// Builds the string for one lcType from the user's locale and its table row, then encodes it with
// EncodeNarrow; an lcType not handled here yields the encoding of an empty string.
QByteArray UserLocaleInfo(quint32 lcType)
{
    // The locale is read afresh on each call, so a change of Qt's default locale shows in the next
    // answer.
    const QLocale locale = UserLocale();
    // Null when the locale has no row; each case below chooses its own fallback.
    const WinLocale* pWin = FindWinLocale(locale);
    QString strValue;
    switch (lcType) {
    case locale_info::LanguageId:
        // Windows writes the hexadecimal letters in lower case.
        strValue = QStringLiteral("%1").arg(pWin ? pWin->langId : kCustomUnspecified, 4, 16, QLatin1Char('0'));
        break;
    case locale_info::LanguageName:
        // The name as the user reads it: the desktop speaks the locale's own language.
        strValue = Capitalised(locale.nativeLanguageName()) + QStringLiteral(" (") + locale.nativeTerritoryName() +
                   u')';
        break;
    case locale_info::AbbrevLangName:
        // Without a row, the ISO 639 part 2/T or part 3 code is upper-cased instead: German in
        // Luxembourg gives "DEU" from "deu".
        strValue = pWin ? QString::fromLatin1(pWin->pszAbbrev)
                        : QLocale::languageToCode(locale.language(), QLocale::ISO639Part2T | QLocale::ISO639Part3)
                              .toUpper();
        break;
    case locale_info::NativeLangName:
        // Left as Qt gives it, without the capital that LanguageName adds.
        strValue = locale.nativeLanguageName();
        break;
    case locale_info::EnglishLangName:
        // Qt's English name of the language alone, with no territory, such as "German" for every
        // German locale.
        strValue = QLocale::languageToString(locale.language());
        break;
    default:
        break;
    }
    return EncodeNarrow(strValue);
}

} // namespace platform
