// Values of the user's default locale, as Windows' GetLocaleInfoA gives them.
#pragma once

#include <QByteArray>

namespace platform {

// The locale value codes the program asks for (Windows' LOCALE_* numbers).
namespace locale_info {
inline constexpr quint32 LanguageId = 0x0001;      // LOCALE_ILANGUAGE: four hexadecimal digits
inline constexpr quint32 LanguageName = 0x0002;    // LOCALE_SLANGUAGE: "Language (Country)" as the user reads it
inline constexpr quint32 AbbrevLangName = 0x0003;  // LOCALE_SABBREVLANGNAME: three letters
inline constexpr quint32 NativeLangName = 0x0004;  // LOCALE_SNATIVELANGNAME
inline constexpr quint32 EnglishLangName = 0x1001; // LOCALE_SENGLANGUAGE
} // namespace locale_info

// One value of the user's default locale in the narrow encoding; empty for a
// code the platform does not answer.
QByteArray UserLocaleInfo(quint32 lcType);

} // namespace platform
