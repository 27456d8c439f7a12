// The language lookups of the family's tables and the user's Windows language.
#include "UpdaterGlobal.h"

#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <QLocale>

using vu_testing::QuietGlobalTest;

namespace {

class UpdaterLanguages : public QuietGlobalTest {};

// The default locale, which stands for the user's, for one test.
class DefaultLocale {
public:
    // m_saved is built before this body runs, and a default-constructed QLocale copies the current
    // default, so it holds the locale that was in force before this one is set.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Putting the earlier default back in the destructor means later tests see the same locale
    // even when an expectation fails partway through a test.
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    // Copying is deleted so that two objects can never both restore the same saved locale, or
    // restore it in the wrong order.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

} // namespace

// Index 0 is the answer both for "any" and for anything the tables lack, including an empty ID, so
// callers cannot tell these apart by the index alone.
TEST_F(UpdaterLanguages, IndexLookupsIgnoreCase)
{
    EXPECT_EQ(g->GetLangIndexFromID(QStringLiteral("it")), 11);
    EXPECT_EQ(g->GetLangIndexFromID(QStringLiteral("UR")), 20);
    EXPECT_EQ(g->GetLangIndexFromID(QStringLiteral("any")), 0);
    EXPECT_EQ(g->GetLangIndexFromID(QStringLiteral("xx")), 0);
    EXPECT_EQ(g->GetLangIndexFromID(QString()), 0);
    // Descriptions are matched against the Italian names, without regard to case.
    EXPECT_EQ(g->GetLangIndexFromDescr(QStringLiteral("inglese")), 6);
    EXPECT_EQ(g->GetLangIndexFromDescr(QStringLiteral("Klingon")), 0);
    EXPECT_EQ(g->GetLangIndexFromFilename(QStringLiteral("ITALIAN.LNG")), 11);
    EXPECT_EQ(g->GetLangIndexFromFilename(QStringLiteral("turk.lng")), 18);
    EXPECT_EQ(g->GetLangIndexFromFilename(QStringLiteral("latin.lng")), 0);
}

// A failed lookup gives an empty string. "ANY" has no file name even though it has an index.
TEST_F(UpdaterLanguages, TextLookups)
{
    EXPECT_EQ(g->GetUserLangDescrFromID(QStringLiteral("de")), QStringLiteral("Tedesco"));
    EXPECT_EQ(g->GetUserLangDescrFromID(QStringLiteral("zz")), QString());
    // The ID comes back upper case, even though ID lookups accept lower case. A description must
    // match whole: "Olandesi" does not reach "Olandese".
    EXPECT_EQ(g->GetUserLangIDFromDescr(QStringLiteral("OLANDESE")), QStringLiteral("NL"));
    EXPECT_EQ(g->GetUserLangIDFromDescr(QStringLiteral("Olandesi")), QString());
    EXPECT_EQ(g->GetLangFilenameFromID(QStringLiteral("ru")), QStringLiteral("russian.lng"));
    EXPECT_EQ(g->GetLangFilenameFromID(QStringLiteral("ANY")), QString());
    EXPECT_EQ(g->GetLangFilenameFromID(QStringLiteral("xx")), QString());
}

TEST_F(UpdaterLanguages, DescriptionFromFileName)
{
    EXPECT_EQ(g->GetLangDescrFromFilename(QStringLiteral("german.lng")), QStringLiteral("Tedesco"));
    // A file name can map to a description that does not echo its own name, as "Urdu.LNG" gives
    // "Indiano".
    EXPECT_EQ(g->GetLangDescrFromFilename(QStringLiteral("Urdu.LNG")), QStringLiteral("Indiano"));
    // A file the table does not list gives its own name back.
    EXPECT_EQ(g->GetLangDescrFromFilename(QStringLiteral("latin.lng")), QStringLiteral("latin.lng"));
    EXPECT_EQ(g->GetLangDescrFromFilename(QString()), QString());
}

// Unlike the language lookups, this one is case-sensitive, so "windows 7" misses.
TEST_F(UpdaterLanguages, OperatingSystemPatternByDescription)
{
    EXPECT_EQ(g->GetWinVerPattnerFromDescr(QStringLiteral("Windows 7")), QStringLiteral("|%OS_WinSeven%|"));
    EXPECT_EQ(g->GetWinVerPattnerFromDescr(QStringLiteral("(sconosciuto)")), QStringLiteral("|%OS_Unknown%|"));
    EXPECT_EQ(g->GetWinVerPattnerFromDescr(QStringLiteral("windows 7")), QString());
    EXPECT_EQ(g->GetWinVerPattnerFromDescr(QString()), QString());
}

// The Windows table is keyed by lower-case hex text, so "040C" misses. Names must match in case as
// well.
TEST_F(UpdaterLanguages, WindowsLanguagesAreSingleByteTexts)
{
    EXPECT_EQ(g->GetWinLangNameFromHardCodedStrings(QStringLiteral("040c")), QByteArray("Francese (Francia)"));
    EXPECT_EQ(g->GetWinLangNameFromHardCodedStrings(QStringLiteral("040C")), QByteArray());
    EXPECT_EQ(g->GetWinLangNameFromHardCodedStrings(QStringLiteral("9999")), QByteArray());
    EXPECT_EQ(g->GetWinLangIDFromHardCodedStrings(QStringLiteral("Italiano (Italia)")), QByteArray("0410"));
    EXPECT_EQ(g->GetWinLangIDFromHardCodedStrings(QStringLiteral("italiano (italia)")), QByteArray());
    // Compared and returned in Windows-1252, whatever the platform's own narrow encoding.
    EXPECT_EQ(g->GetWinLangNameFromHardCodedStrings(QStringLiteral("0820")), QByteArray("Ind\xF9 (India)"));
    EXPECT_EQ(g->GetWinLangIDFromHardCodedStrings(QStringLiteral("Indù (India)")), QByteArray("0820"));
    // Only the exact accented character matches; a different accent on the same letter misses.
    EXPECT_EQ(g->GetWinLangIDFromHardCodedStrings(QStringLiteral("Indú (India)")), QByteArray());
}

TEST_F(UpdaterLanguages, UserLanguageFromTheLocale)
{
    struct Case {
        QLocale locale;
        QByteArray id;
        QString strName;
        QByteArray abbrev;
        QByteArray english;
        QString strNative;
    };
    const Case cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "0410", QStringLiteral("Italiano (Italia)"), "ITA", "Italian",
         QStringLiteral("italiano")},
        {QLocale(QLocale::French, QLocale::France), "040c", QStringLiteral("Français (France)"), "FRA", "French",
         QStringLiteral("français")},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "0416", QStringLiteral("Português (Brasil)"), "PTB",
         "Portuguese", QStringLiteral("português")},
        {QLocale(QLocale::Basque, QLocale::Spain), "042d", QStringLiteral("Euskara (Espainia)"), "EUQ", "Basque",
         QStringLiteral("euskara")},
        // Windows has no number for Esperanto either: the one of a custom locale.
        {QLocale(QLocale::Esperanto, QLocale::World), "1000", QStringLiteral("Esperanto (Mondo)"), "EPO",
         "Esperanto", QStringLiteral("esperanto")},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the locale's name, so it is clear which case broke.
        SCOPED_TRACE(c.locale.name().toStdString());
        // The scope ends with each pass of the loop, so every case starts from the saved default
        // rather than from the previous case's locale.
        DefaultLocale scope(c.locale);
        EXPECT_EQ(g->GetWinLangID(), c.id);
        // The name and native name are compared after platform::EncodeNarrow, the platform's
        // narrow encoding, while the hard-coded table works in Windows-1252.
        EXPECT_EQ(g->GetWinLangName(), platform::EncodeNarrow(c.strName));
        EXPECT_EQ(g->GetWinLangShortName(), c.abbrev);
        EXPECT_EQ(g->GetWinLangEngName(), c.english);
        EXPECT_EQ(g->GetWinLangNativeName(), platform::EncodeNarrow(c.strNative));
    }
}

TEST_F(UpdaterLanguages, UserLanguageIdFindsItsTableName)
{
    DefaultLocale scope(QLocale(QLocale::Spanish, QLocale::Spain));
    // The ID is a QByteArray of hex digits, so fromLatin1 turns it into the QString key that the
    // table lookup takes. The test checks that the two sources agree for Spanish.
    EXPECT_EQ(g->GetWinLangNameFromHardCodedStrings(QString::fromLatin1(g->GetWinLangID())),
              QByteArray("Spagnolo (Spagna)"));
}

TEST_F(UpdaterLanguages, PosixLocaleCountsAsUsEnglish)
{
    // The C locale has no country of its own; the expectations below show it taken as US English.
    DefaultLocale scope(QLocale::c());
    EXPECT_EQ(g->GetWinLangID(), QByteArray("0409"));
    EXPECT_EQ(g->GetWinLangShortName(), QByteArray("ENU"));
    EXPECT_EQ(g->GetWinLangEngName(), QByteArray("English"));
}
