// The product family's six tables, filled by the global object's construction.
#include "UpdaterGlobal.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

using testing_support::FakeRegistry;
using vu_testing::ScopedGlobal;
using vu_testing::WindowsStyleFolders;
using vu_testing::WinPath;

namespace {

// One expected row of the path-pattern table. Its four fields are compared with Pattern, Descr,
// ShortDescr and LocalPath of the entry at the same index in vetPathsPatterns, so the order of
// kPathEntries is part of what is tested. The current-user and all-users rows expect an empty
// short description.
struct PathEntry {
    const char16_t* pszPattern;
    const char16_t* pszDescr;
    const char16_t* pszShortDescr;
    const char16_t* pszLocalPath; // a Windows path, or the empty-value mark
};

// Every entry as the family's installer knows it, with the folders of WindowsStyleFolders.
const PathEntry kPathEntries[] = {
    {u"|$AppPath$|", u"destinazione installazione (come confermata dall'utente)", u"destinazione installazione",
     u"<|!|>"},
    {u"|$AppsToRunPath$|", u"contiene le applicazioni da eseguire prima/dopo l'installazione",
     u"applicazioni da eseguire prima/dopo", u"<|!|>"},
    {u"|$CommonPath$|", u"contiene i file comuni (\"C:\\Programmi\\File Comuni\" o \"Common Files\")",
     u"file comuni", u"C:\\Program Files\\Common Files"},
    {u"|$FontsPath$|", u"contiene i font installati", u"font", u"C:\\Windows\\Fonts"},
    {u"|$ProgramsPath$|", u"contiene i programmi installati (\"C:\\Programmi\" o \"C:\\Program Files\")",
     u"Programmi", u"C:\\Program Files"},
    {u"|$SystemPath$|", u"System (\"C:\\Windows\\System\" o \"C:\\Windows\\System32\")", u"System",
     u"C:\\Windows\\System32"},
    {u"|$WinPath$|", u"Windows (\"C:\\Windows\" o \"C:\\WinNT\")", u"Windows", u"C:\\Windows"},
    {u"|$AppDataPath$|", u"dati applicazioni (utente selezionato)", u"dati applicazioni",
     u"C:\\Users\\u\\AppData\\Roaming"},
    {u"|$AutoExecPath$|", u"gruppo Esecuzione Automatica nel menu avvio (utente selezionato)",
     u"Esecuzione Automatica",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {u"|$DesktopPath$|", u"desktop di Windows (utente selezionato)", u"Desktop", u"C:\\Users\\u\\Desktop"},
    {u"|$DocumentsPath$|", u"documenti (utente selezionato)", u"Documenti", u"C:\\Users\\u\\Documents"},
    {u"|$ModelsPath$|", u"modelli documento (utente selezionato)", u"modelli",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
    {u"|$StartMenuPath$|", u"menu avvio (utente selezionato)", u"Menu Avvio",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {u"|$StartProgPath$|", u"gruppo Programmi nel menu avvio (utente selezionato)", u"Programmi Menu Avvio",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {u"|$UserMenuFolder$|", u"cartella di gruppo destinazione nel menu avvio (utente selezionato)",
     u"destinazione Menu Avvio", u"<|!|>"},
    {u"|$UserPatternPath_001$|", u"cartella destinazione extra (percorso assoluto o letto dal registro)",
     u"destinazione extra", u"<|!|>"},
    {u"|$CU_AppDataPath$|", u"dati applicazioni (utente corrente)", u"", u"C:\\Users\\u\\AppData\\Roaming"},
    {u"|$CU_AutoExecPath$|", u"gruppo Esecuzione Automatica nel menu avvio (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {u"|$CU_CookiesPath$|", u"cookies (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Cookies"},
    {u"|$CU_DesktopPath$|", u"desktop di Windows (utente corrente)", u"", u"C:\\Users\\u\\Desktop"},
    {u"|$CU_DocumentsPath$|", u"documenti (utente corrente)", u"", u"C:\\Users\\u\\Documents"},
    {u"|$CU_FavoritesPath$|", u"link ai siti preferiti (utente corrente)", u"", u"C:\\Users\\u\\Favorites"},
    {u"|$CU_ModelsPath$|", u"modelli documento (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
    {u"|$CU_PrintersPath$|", u"risorse di stampa (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts"},
    {u"|$CU_SendToPath$|", u"cartella \"invia a\" (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
    {u"|$CU_StartMenuPath$|", u"menu avvio (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {u"|$CU_StartProgPath$|", u"gruppo Programmi nel menu avvio (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {u"|$CU_UserMenuFolder$|", u"cartella di gruppo destinazione nel menu avvio (utente corrente)", u"",
     u"<|!|>"},
    {u"|$CU_WebCachePath$|", u"cache internet (utente corrente)", u"",
     u"C:\\Users\\u\\AppData\\Local\\Microsoft\\Windows\\INetCache"},
    {u"|$All_AppDataPath$|", u"dati applicazioni (tutti gli utenti)", u"", u"C:\\Users\\u\\AppData\\Roaming"},
    {u"|$All_AutoExecPath$|", u"gruppo Esecuzione Automatica nel menu avvio (tutti gli utenti)", u"",
     u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {u"|$All_DesktopPath$|", u"desktop di Windows (tutti gli utenti)", u"", u"C:\\Users\\Public\\Desktop"},
    {u"|$All_DocumentsPath$|", u"documenti (tutti gli utenti)", u"", u"C:\\Users\\u\\Documents"},
    {u"|$All_ModelsPath$|", u"modelli documenti (tutti gli utenti)", u"",
     u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
    {u"|$All_StartMenuPath$|", u"menu avvio (tutti gli utenti)", u"",
     u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
    {u"|$All_StartProgPath$|", u"gruppo Programmi nel menu avvio (tutti gli utenti)", u"",
     u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {u"|$All_UserMenuFolder$|", u"cartella di gruppo destinazione nel menu avvio (tutti gli utenti)", u"",
     u"<|!|>"},
};

// Wraps a null-terminated UTF-16 literal as a QString. Because the literals are already UTF-16,
// accented text such as "Indù" reaches the QString unchanged.
QString Str(const char16_t* psz)
{
    return QString::fromUtf16(psz);
}

} // namespace

TEST(UpdaterSuiteTables, PathPatternsWithTheirFolders)
{
    ScopedGlobal g(WindowsStyleFolders());
    // The size check comes first and is fatal, so a table that gained or lost one of its 37
    // entries stops the test before the loop reads past the shorter of the two.
    ASSERT_EQ(std::size(kPathEntries), g->vetPathsPatterns.size());
    for (std::size_t i = 0; i < std::size(kPathEntries); ++i) {
        const auto& entry = g->vetPathsPatterns[i];
        const PathEntry& want = kPathEntries[i];
        // Traces count from 1, so "entry 7" is vetPathsPatterns[6], the |$WinPath$| row.
        SCOPED_TRACE(testing::Message() << "entry " << i + 1);
        EXPECT_EQ(entry.Pattern, Str(want.pszPattern));
        EXPECT_EQ(entry.Descr, Str(want.pszDescr));
        EXPECT_EQ(entry.ShortDescr, Str(want.pszShortDescr));
        // Both sides go through WinPath, so the expected path and the entry's LocalPath are
        // compared in the same form. The empty-value mark goes through it too.
        EXPECT_EQ(entry.LocalPath, WinPath(Str(want.pszLocalPath)));
    }
    // Building the tables must not show any error dialog.
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

// Changes a folder after the global object exists and expects the table to keep the value read at
// construction.
TEST(UpdaterSuiteTables, FoldersAreReadWhenTheObjectIsMade)
{
    ScopedGlobal::Options options = WindowsStyleFolders();
    // Takes a raw pointer to the fake before the options are moved into the global object. The
    // static_cast takes the folders object that WindowsStyleFolders put there to be a FakeFolders,
    // and the pointer stays usable while g owns that object.
    auto* pFolders = static_cast<testing_support::FakeFolders*>(options.folders.get());
    ScopedGlobal g(std::move(options));
    // Set only after g exists, so a table that re-read the folders on each access would now report
    // D:\WinNT.
    pFolders->strWindows = WinPath(QStringLiteral("D:\\WinNT"));
    // Index 6 is the |$WinPath$| row, which still holds the Windows folder seen at construction.
    EXPECT_EQ(g->vetPathsPatterns[6].LocalPath, WinPath(QStringLiteral("C:\\Windows")));
}

TEST(UpdaterSuiteTables, ProgramFoldersFallBackToTheItalianNames)
{
    // Without the registry key the special folders give the Italian names.
    ScopedGlobal::Options options = WindowsStyleFolders();
    // A fake registry whose keys fail to open takes the place of whatever registry the options
    // held.
    auto registry = std::make_unique<FakeRegistry>();
    registry->fKeysOpen = false;
    options.registry = std::move(registry);
    ScopedGlobal g(std::move(options));
    // Index 4 is |$ProgramsPath$|. Unlike the first test, these expected values are plain strings
    // and do not go through WinPath.
    EXPECT_EQ(g->vetPathsPatterns[4].LocalPath, QStringLiteral("C:\\Programmi"));
    // Index 2 is |$CommonPath$|, built from the programs folder, the platform's path separator and
    // "File Comuni".
    EXPECT_EQ(g->vetPathsPatterns[2].LocalPath,
              QStringLiteral("C:\\Programmi") + platform::kPathSep + QStringLiteral("File Comuni"));
}

// With the default options, rather than WindowsStyleFolders, |$ProgramsPath$| comes out as
// /usr/bin and |$CommonPath$| as /usr/share.
TEST(UpdaterSuiteTables, LinuxRegistryAnswersFillTheProgramFolders)
{
    ScopedGlobal g;
    EXPECT_EQ(g->vetPathsPatterns[4].LocalPath, QStringLiteral("/usr/bin"));
    EXPECT_EQ(g->vetPathsPatterns[2].LocalPath, QStringLiteral("/usr/share"));
}

TEST(UpdaterSuiteTables, OperatingSystemPatterns)
{
    // The 24 operating-system patterns in table order, each with a description only.
    const QPair<const char16_t*, const char16_t*> kWant[] = {
        {u"|%OS_Any%|", u"(qualsiasi)"},
        {u"|%OS_Win3%|", u"Windows 3.1"},
        {u"|%OS_Win95%|", u"Windows 95"},
        {u"|%OS_Win95_OSR2%|", u"Windows 95 OSR2"},
        {u"|%OS_Win98%|", u"Windows 98"},
        {u"|%OS_Win98_SE%|", u"Windows 98 SE"},
        {u"|%OS_WinME%|", u"Windows ME"},
        {u"|%OS_WinNT3%|", u"Windows NT 3"},
        {u"|%OS_WinNT31%|", u"Windows NT 3.1"},
        {u"|%OS_WinNT35%|", u"Windows NT 3.5"},
        {u"|%OS_WinNT4%|", u"Windows NT 4"},
        {u"|%OS_Win2000%|", u"Windows 2000"},
        {u"|%OS_WinXP%|", u"Windows XP"},
        {u"|%OS_WinXP_SP2%|", u"Windows XP SP2"},
        {u"|%OS_WinXP_SP3%|", u"Windows XP SP3"},
        {u"|%OS_Win2003Server%|", u"Windows Server 2003"},
        {u"|%OS_WinVista%|", u"Windows Vista"},
        {u"|%OS_WinVista_SP1%|", u"Windows Vista SP1"},
        {u"|%OS_WinVista_SP2%|", u"Windows Vista SP2"},
        {u"|%OS_Win2008Server%|", u"Windows Server 2008"},
        {u"|%OS_Win2008R2Server%|", u"Windows Server 2008 R2"},
        {u"|%OS_WinSeven%|", u"Windows 7"},
        {u"|%OS_Win8%|", u"Windows 8"},
        {u"|%OS_Unknown%|", u"(sconosciuto)"},
    };
    ScopedGlobal g;
    // Fatal size check first, so the loop never indexes past either list.
    ASSERT_EQ(std::size(kWant), g->vetSOPatterns.size());
    for (std::size_t i = 0; i < std::size(kWant); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i + 1);
        EXPECT_EQ(g->vetSOPatterns[i].Pattern, Str(kWant[i].first));
        EXPECT_EQ(g->vetSOPatterns[i].Descr, Str(kWant[i].second));
        // Qt compares a null and an empty QString as equal, so this accepts either kind of empty
        // short description.
        EXPECT_EQ(g->vetSOPatterns[i].ShortDescr, QString());
        EXPECT_EQ(g->vetSOPatterns[i].LocalPath, QString());
    }
}

TEST(UpdaterSuiteTables, CommandPatternsWithTwoEmptyPositions)
{
    // The 29 command patterns by position. Positions 15 and 16, counted from 1 as in the trace,
    // are empty. Because every entry is checked by position, dropping those two would shift
    // |%AskConfirm%| and every entry after it.
    const char16_t* const kWant[] = {
        u"|%CreateRemovalLink%|", u"|%CurrentUser%|", u"|%AllUsers%|", u"|%Locked%|", u"|%AutoConfirmation%|",
        u"|%AlwaysOverwrite%|", u"|%NeverOverwrite%|", u"|%DEFAULT_VALUE%|", u"|%TOP_SX%|", u"|%TOP_DX%|",
        u"|%BOTTOM_SX%|", u"|%BOTTOM_DX%|", u"|%CENTER%|", u"|%BLOCKING%|", u"", u"", u"|%AskConfirm%|",
        u"|%REG_SZ%|", u"|%REG_EXPAND_SZ%|", u"|%REG_BINARY%|", u"|%REG_DWORD%|", u"|%REG_DWORD_LITTLE_ENDIAN%|",
        u"|%REG_DWORD_BIG_ENDIAN%|", u"|%REG_LINK%|", u"|%REG_MULTI_SZ%|", u"|%REG_RESOURCE_LIST%|",
        u"|%REG_FULL_RESOURCE_DESCRIPTOR%|", u"|%REG_RESOURCE_REQUIREMENTS_LIST%|", u"|%AlertAndStop%|",
    };
    ScopedGlobal g;
    ASSERT_EQ(std::size(kWant), g->vetCmdPatterns.size());
    for (std::size_t i = 0; i < std::size(kWant); ++i) {
        SCOPED_TRACE(testing::Message() << "position " << i + 1);
        const auto& entry = g->vetCmdPatterns[i];
        EXPECT_EQ(entry.Pattern, Str(kWant[i]));
        // A command pattern carries nothing besides the pattern itself.
        EXPECT_TRUE(entry.Descr.isEmpty() && entry.ShortDescr.isEmpty() && entry.LocalPath.isEmpty());
    }
}

TEST(UpdaterSuiteTables, WindowsLanguages)
{
    // The 20 Windows language rows, each a four-character lowercase code with its Italian name, in
    // table order.
    const QPair<const char16_t*, const char16_t*> kWant[] = {
        {u"0000", u"(qualsiasi)"},
        {u"0436", u"Africano (Sud Africa)"},
        {u"1401", u"Arabo (Arabia Saudita)"},
        {u"0404", u"Cinese (Taiwan)"},
        {u"0809", u"Inglese (Regno Unito)"},
        {u"0409", u"Inglese (Stati Uniti)"},
        {u"040c", u"Francese (Francia)"},
        {u"0407", u"Tedesco (Germania)"},
        {u"0408", u"Greco (Grecia)"},
        {u"040d", u"Ebreo (Israele)"},
        {u"0410", u"Italiano (Italia)"},
        {u"0411", u"Giapponese (Giappone)"},
        {u"0816", u"Portoghese (Portogallo)"},
        {u"0418", u"Rumeno (Romania)"},
        {u"0419", u"Russo (Russia)"},
        {u"0c0a", u"Spagnolo (Spagna)"},
        {u"041e", u"Tailandese (Tailandia)"},
        {u"041f", u"Turco (Turchia)"},
        {u"0422", u"Ucraino (Ucraina)"},
        {u"0820", u"Indù (India)"},
    };
    ScopedGlobal g;
    ASSERT_EQ(std::size(kWant), g->vetWinLangs.size());
    for (std::size_t i = 0; i < std::size(kWant); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i + 1);
        EXPECT_EQ(g->vetWinLangs[i].ID, Str(kWant[i].first));
        EXPECT_EQ(g->vetWinLangs[i].Name, Str(kWant[i].second));
    }
}

TEST(UpdaterSuiteTables, UserLanguages)
{
    // One user-language row: an ID, an Italian description and a language file name. The first
    // row, for any language, has no file.
    struct Want {
        const char16_t* pszID;
        const char16_t* pszDescr;
        const char16_t* pszFile;
    };
    const Want kWant[] = {
        {u"ANY", u"(qualsiasi)", u""},          {u"AF", u"Africano", u"afrikaans.lng"},
        {u"AR", u"Arabo", u"arabic.lng"},       {u"ZH", u"Cinese", u"chinese.lng"},
        {u"DA", u"Danese", u"danish.lng"},      {u"NL", u"Olandese", u"dutch.lng"},
        {u"EN", u"Inglese", u"english.lng"},    {u"FR", u"Francese", u"french.lng"},
        {u"DE", u"Tedesco", u"german.lng"},     {u"EL", u"Greco", u"greek.lng"},
        {u"HE", u"Ebreo", u"hebrew.lng"},       {u"IT", u"Italiano", u"italian.lng"},
        {u"JA", u"Giapponese", u"japanese.lng"}, {u"PT", u"Portoghese", u"portuguese.lng"},
        {u"RO", u"Rumeno", u"romanian.lng"},    {u"RU", u"Russo", u"russian.lng"},
        {u"ES", u"Spagnolo", u"spanish.lng"},   {u"TH", u"Tailandese", u"thai.lng"},
        {u"TK", u"Turco", u"turk.lng"},         {u"UK", u"Ucraino", u"ukrainian.lng"},
        {u"UR", u"Indiano", u"urdu.lng"},
    };
    ScopedGlobal g;
    ASSERT_EQ(std::size(kWant), g->vetUserLangs.size());
    for (std::size_t i = 0; i < std::size(kWant); ++i) {
        // This table is traced by its 0-based index, unlike the others, which count from 1.
        SCOPED_TRACE(testing::Message() << "index " << i);
        EXPECT_EQ(g->vetUserLangs[i].ID, Str(kWant[i].pszID));
        EXPECT_EQ(g->vetUserLangs[i].Descr, Str(kWant[i].pszDescr));
        EXPECT_EQ(g->vetUserLangs[i].PLFile, Str(kWant[i].pszFile));
    }
}

// Checks the first four copy modes by position, each by ID and description.
TEST(UpdaterSuiteTables, CopyModes)
{
    ScopedGlobal g;
    const auto& modes = g->vetCopyMods;
    EXPECT_EQ(modes[0].ID, QStringLiteral("<COPY_MODE_NORMAL>"));
    EXPECT_EQ(modes[0].Descr, QStringLiteral("normale"));
    EXPECT_EQ(modes[1].ID, QStringLiteral("<COPY_MODE_AUTO>"));
    EXPECT_EQ(modes[1].Descr, QStringLiteral("conferma automatica"));
    EXPECT_EQ(modes[2].ID, QStringLiteral("<COPY_MODE_ALWAYS>"));
    EXPECT_EQ(modes[2].Descr, QStringLiteral("sovrascrittura forzata"));
    EXPECT_EQ(modes[3].ID, QStringLiteral("<COPY_MODE_NEVER>"));
    EXPECT_EQ(modes[3].Descr, QStringLiteral("non sovrascrivere mai"));
}
