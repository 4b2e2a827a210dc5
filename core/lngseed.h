#pragma once

#include <QString>

// The seed of the component texts: the rows that RebuildLanguageTable writes for <language> and for
// "code", as SQL text, from the widget tree of every form created (frames attached to the main form).
// The tool kv_lngcode writes it into db/seed/02_core_lng_code.sql; a test compares that file with it.
QString LanguageSeedSql(const QString& language);

// A MariaDB string literal of the text (quotes, backslashes and line ends escaped).
QString SqlStringLiteral(const QString& text);
