// The message catalogue: reading msgfmt's files, the lookup rules, the language asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/messages.h"
#include "engine/settings.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;

/// A catalogue compiled by msgfmt from `po` (its messages after the header).
Catalogue compiled(const std::string& po) {
  // The source and the compiled file live in a temporary folder of this call; the catalogue is
  // read into memory and returned by value.
  TempFolder dir("terminus-messages");
  const fs::path source = dir.path / "t.po", mo = dir.path / "t.mo";
  {
    std::FILE* f = std::fopen(source.c_str(), "w");
    // The entry with the empty msgid is the header of a po file. It names the charset, which
    // msgfmt needs to take accented text such as "sesión" as UTF-8.
    std::fputs("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n", f);
    std::fputs(po.c_str(), f);
    std::fclose(f);
  }
  const std::string command = "msgfmt -o '" + mo.string() + "' '" + source.string() + "'";
  // The checks here are EXPECT, not ASSERT, because ASSERT returns without a value and this
  // function has to return one. After a failure the caller gets an empty catalogue and its own
  // checks fail too.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string error;
  auto c = Catalogue::read(mo, error);
  EXPECT_TRUE(c) << error;
  return c ? *c : Catalogue{};
}

TEST(Messages, TheLookupRulesFindTextsPatternsAndNamedValues) {
  const Catalogue c = compiled(
      "msgid \"Pause\"\nmsgstr \"Pausa\"\n"
      "msgid \"Level %s\"\nmsgstr \"Nivel %s\"\n"
      "msgid \"Window %s x %s\"\nmsgstr \"Ventana %s x %s\"\n"
      "msgid \"Master volume %s\"\nmsgstr \"Volumen general %s\"\n"
      "msgid \"Settings file: %s\"\nmsgstr \"Archivo de ajustes: %s\"\n"
      "msgid \"kept for this run only\"\nmsgstr \"solo para esta sesión\"\n"
      "msgid \"Throttle\"\nmsgstr \"Acelerar\"\n"
      "msgid \"Up\"\nmsgstr \"Arriba\"\n"
      "msgid \"%s: %s\"\nmsgstr \"%s : %s\"\n"
      "msgid \"Untranslated\"\nmsgstr \"\"\n");
  // A text is matched whole or against a pattern whose %s takes the changing part: "Level 12" fits
  // "Level %s" and 12 is put into "Nivel %s". The captured value is itself looked up, which is why
  // "kept for this run only" comes out in Spanish while a path stays as it is. The percent sign in
  // "80%" belongs to the value and must survive unchanged.
  const std::map<std::string, std::string> cases = {
      {"Pause", "Pausa"},
      {"Level 12", "Nivel 12"},
      {"Window 1280 x 720", "Ventana 1280 x 720"},
      {"Master volume 80%", "Volumen general 80%"},
      {"Settings file: /home/u1/settings.json", "Archivo de ajustes: /home/u1/settings.json"},
      {"Settings file: kept for this run only", "Archivo de ajustes: solo para esta sesión"},
      {"Throttle: Up", "Acelerar : Arriba"},          // head and tail each, the catalogue's join
      {"Throttle: W", "Acelerar : W"},
      {"Pause\nLevel 3", "Pausa\nNivel 3"},            // line by line
      {"Untranslated", "Untranslated"},                // an empty translation is none
      {"Nothing known", "Nothing known"},
      {"", ""},
  };
  for (const auto& [english, shown] : cases) EXPECT_EQ(translate(&c, english), shown) << english;
  // With no catalogue the English text comes back as it was.
  EXPECT_EQ(translate(nullptr, "Level 12"), "Level 12");
}

TEST(Messages, ABadCatalogueIsRefusedWithItsReason) {
  std::string error;
  EXPECT_FALSE(Catalogue::parse("short", error));
  EXPECT_NE(error.find("too short"), std::string::npos);
  // 28 bytes are enough to pass the length check, so the refusal comes from the magic number
  // instead.
  EXPECT_FALSE(Catalogue::parse(std::string(28, 'x'), error));
  EXPECT_NE(error.find("magic"), std::string::npos);
  // A header that promises more messages than the file holds.
  std::string bytes(28, '\0');
  // The fields are the magic number, the revision, the message count and the offsets of the two
  // tables. At 8 bytes an entry, 1000 messages need 8000 bytes a table, so the second would start
  // at 8028 in a file of 28 bytes. The count has to be checked against the size before any entry
  // is read.
  const uint32_t head[] = {0x950412de, 0, 1000, 28, 28 + 8000};
  std::memcpy(bytes.data(), head, sizeof head);
  EXPECT_FALSE(Catalogue::parse(bytes, error));
  EXPECT_NE(error.find("past the end"), std::string::npos);
  EXPECT_FALSE(Catalogue::read("/nonexistent/de.mo", error));
  EXPECT_NE(error.find("/nonexistent/de.mo"), std::string::npos);
}

// LC_ALL and LC_MESSAGES each win over LANG, and a LANGUAGE list wins over the language in LANG
// unless LANG is plain C. Region, charset and modifier are cut off, so "fr_CA@euro" gives "fr"; a
// language that isn't shipped falls back to "en".
TEST(Messages, TheLanguageFollowsTheEnvironmentAsGettextReadsIt) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* language;
  };
  const Case cases[] = {
      {{}, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, "es"},
      {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "pt:fr:de"}}, "fr"},  // the first shipped of the list
      {{{"LANGUAGE", "es"}}, "es"},
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, "en"},                  // plain C: no translation
      {{{"LANG", "ja_JP.UTF-8"}}, "en"},
      {{{"LANG", "fr_CA@euro"}}, "fr"},
  };
  for (const Case& c : cases) {
    // Stands in for getenv, with null for a variable that isn't set, so the result doesn't depend
    // on the machine running the test. The returned pointer belongs to the case's map, which
    // outlives the call.
    auto get = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::string said;
    for (const auto& [k, v] : c.env) said += k + "=" + v + " ";
    EXPECT_EQ(languageFromEnvironment(get), c.language) << said;
  }
}

TEST(Messages, TheLanguageIsSavedWithTheSettingsAndAnUnknownOneRefused) {
  PlayerSettings s;
  s.language = "fr";
  PlayerSettings back;
  std::string error;
  ASSERT_TRUE(parseSettings(settingsJson(s), back, error)) << error;
  EXPECT_EQ(back.language, "fr");
  // A code must match a shipped one exactly: "fr_FR" is cut down to "fr" when it comes from the
  // environment but refused in the settings. A value of the wrong type is refused too, and the
  // message names the key at fault.
  for (const char* bad : {R"({"language": "klingon"})", R"({"language": "fr_FR"})", R"({"language": 3})"}) {
    EXPECT_FALSE(parseSettings(bad, back, error)) << bad;
    EXPECT_NE(error.find("language"), std::string::npos) << error;
  }
  EXPECT_TRUE(parseSettings(R"({"language": ""})", back, error));
  EXPECT_EQ(back.language, "");
}

TEST(Messages, CaptionsShowWhenAskedForOrWhileTheEffectsCannotBeHeard) {
  struct Case {
    const char* settings;
    bool shown;
  };
  // With no caption setting, captions appear when either the master or the effects volume is zero;
  // silent music doesn't count. An explicit "on" or "off" wins over the volumes, as the last case
  // shows with effects at zero.
  const Case cases[] = {
      {R"({})", false},
      {R"({"volume": {"effects": 0}})", true},
      {R"({"volume": {"master": 0}})", true},
      {R"({"volume": {"music": 0}})", false},
      {R"({"captions": "on"})", true},
      {R"({"captions": "off", "volume": {"effects": 0}})", false},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    std::string error;
    ASSERT_TRUE(parseSettings(c.settings, s, error)) << c.settings << ": " << error;
    EXPECT_EQ(captionsShown(s), c.shown) << c.settings;
    // Writing the settings and reading them back must keep the choice itself, including the case
    // where none was made, and not the shown state worked out from it.
    PlayerSettings back;
    ASSERT_TRUE(parseSettings(settingsJson(s), back, error)) << error;
    EXPECT_EQ(back.captions, s.captions) << c.settings;
  }
  PlayerSettings s;
  std::string error;
  EXPECT_FALSE(parseSettings(R"({"captions": "sometimes"})", s, error));
  EXPECT_NE(error.find("captions"), std::string::npos);
}

// English is the language of the message keys, so it needs no catalogue. For the others, getting
// "Settings" back unchanged would mean the text wasn't found, since a failed lookup returns its
// key.
TEST(Messages, TheShippedCataloguesLoadForEveryLanguage) {
  for (const LanguageInfo& lang : shippedLanguages()) {
    Messages m;
    std::string error;
    ASSERT_TRUE(m.use(TERMINUS_LOCALE, lang.code, error)) << lang.code << ": " << error;
    EXPECT_EQ(m.language(), lang.code);
    if (std::string_view(lang.code) != "en") {
      ASSERT_TRUE(m.catalogue());
      EXPECT_NE(m("Settings"), "Settings") << lang.code;
    }
  }
}

}  // namespace
}  // namespace terminus::test
