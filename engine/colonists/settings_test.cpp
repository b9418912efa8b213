/*
 * Checks the settings operations on a single colonist with id 5, so any other id stands for an
 * unknown one. Each test calls an operation, compares its answer and then reads the record, since
 * a refusal must leave the old value in place and a success must store the new one.
 */
#include "engine/colonists/settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelmarn {
namespace {

struct Card {
  Card() {
    colonists.push_back(createColonist(3, 3, 5, nullptr, [] { return 1.0; }));
    colonists.front().name = "Ada Marsh";
  }
  Colonist& c() { return colonists.front(); }
  std::vector<Colonist> colonists;
  // Declared after the list it refers to. It is built while the list is still empty, which does no
  // harm because the colonist is looked up at each call.
  ColonistSettings settings{colonists};
};

TEST(ColonistSettings, ValuesOutsideTheirListsAndUnknownIdsChangeNothing) {
  Card card;
  struct Case {
    const char* what;
    // Pointers to the setter and to its field let one loop check all three text settings.
    bool (ColonistSettings::*set)(double, std::string_view);
    std::string Colonist::*field;
    const char* good;
    const char* bad;
  };
  // "Flee" differs from a listed stance only in its capital letter, so it shows that case matters.
  for (const Case k : {Case{"loadout", &ColonistSettings::setLoadout, &Colonist::loadout, "spear", "axe"},
                       Case{"stance", &ColonistSettings::setStance, &Colonist::stance, "flee", "Flee"},
                       Case{"duty", &ColonistSettings::setDuty, &Colonist::duty, "rest-until-healed", "sleep"}}) {
    EXPECT_FALSE((card.settings.*k.set)(5, k.bad)) << k.what;
    EXPECT_FALSE((card.settings.*k.set)(5, "")) << k.what;
    EXPECT_FALSE((card.settings.*k.set)(6, k.good)) << k.what;
    const std::string before = card.c().*k.field;
    // The call with id 6 used the good value, so this also shows that it did not reach colonist 5,
    // and that the next call makes a real change.
    EXPECT_NE(before, k.good) << k.what;
    EXPECT_TRUE((card.settings.*k.set)(5, k.good)) << k.what;
    EXPECT_EQ(card.c().*k.field, k.good) << k.what;
  }
  EXPECT_FALSE(card.settings.setNightShift(6, true));
  EXPECT_TRUE(card.settings.setNightShift(5, true));
  EXPECT_TRUE(card.c().nightShift);
  EXPECT_FALSE(card.settings.rename(6, "Bo"));
  EXPECT_EQ(card.c().name, "Ada Marsh");
}

TEST(ColonistSettings, PrioritiesOutsideNoughtToThreeAreStoredAsTwo) {
  Card card;
  const std::size_t mining = *workTypeIndex("mining");
  for (const auto& [value, stored] : {std::pair{0.0, 0}, std::pair{1.0, 1}, std::pair{3.0, 3}, std::pair{7.0, 2},
                                      std::pair{-1.0, 2}, std::pair{1.5, 2}, std::pair{2.0, 2}}) {
    // Put back to 1 each time, so that a call which stores nothing is noticed wherever another
    // value is expected.
    card.c().workPriorities[mining] = 1;
    EXPECT_TRUE(card.settings.setWorkPriority(5, "mining", value)) << value;
    EXPECT_EQ(card.c().workPriorities[mining], stored) << value;
  }
  // Copies all the priorities, so a refused call that wrote to a different work type would show
  // too.
  const auto before = card.c().workPriorities;
  EXPECT_FALSE(card.settings.setWorkPriority(5, "cooking", 1));
  EXPECT_FALSE(card.settings.setWorkPriority(5, "Hauling", 1));
  EXPECT_FALSE(card.settings.setWorkPriority(9, "mining", 1));
  EXPECT_EQ(card.c().workPriorities, before);
  EXPECT_TRUE(card.settings.setWorkPriority(5, "hauling", 0));
  EXPECT_EQ(card.c().workPriorities[kHaulingWork], 0);
}

TEST(ColonistSettings, RenameTrimsCutsAtTwentyFourAndClearsWhenEmpty) {
  struct Case {
    const char* text;
    std::optional<std::string> name;
  };
  // The limit of 24 keeps a to x. With 23 letters the wolf would make 25 and is dropped; with 22
  // it makes exactly 24 and stays. In the last case FF can start nothing and C3 lacks its second
  // byte, so each gives one replacement character.
  for (const Case& k : {
           Case{"  Bo Wren\t", "Bo Wren"},
           Case{"   ", std::nullopt},
           Case{"", std::nullopt},
           Case{"\u3000\u00a0Ivo\u2028", "Ivo"},
           Case{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
           // The cut leaves a space at the end, which goes too.
           Case{"abcdefghijklmnopqrstuvw yz", "abcdefghijklmnopqrstuvw"},
           // A character outside the basic plane counts two and is never split.
           Case{"abcdefghijklmnopqrstuvw\U0001F43A", "abcdefghijklmnopqrstuvw"},
           Case{"abcdefghijklmnopqrstuv\U0001F43A", "abcdefghijklmnopqrstuv\U0001F43A"},
           Case{"Åsa Öberg", "Åsa Öberg"},
           // Broken bytes read as the replacement character, never as half a character.
           Case{"Bo\xff\xc3", "Bo\uFFFD\uFFFD"},
       }) {
    Card card;
    // The answer is true even for blank text, because clearing the name is a valid change.
    EXPECT_TRUE(card.settings.rename(5, k.text)) << k.text;
    EXPECT_EQ(card.c().name, k.name) << k.text;
  }
  Card cleared;
  // The card starts with a name, so the label can show the id only if the blank text removed it.
  cleared.settings.rename(5, " ");
  EXPECT_EQ(colonistLabel(cleared.c()), "Colonist 5");
}

}  // namespace
}  // namespace kelmarn
