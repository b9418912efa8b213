/*
 * Tests the command table on its own, with one made-up command and no simulation. The command has
 * a parameter of each kind, one of them required, and its function counts its calls. The tests use
 * that count to show that accepted calls run once each and refused calls do not run at all. They
 * also compare results and refusals as exact text, so a changed wording or key order fails here.
 */
#include "engine/session/command_table.h"

#include <gtest/gtest.h>

namespace kelmarn {
namespace {

// The function keeps a reference to the caller's counter, so the counter must outlive the table
// and its copies.
CommandTable sampleTable(int& runs) {
  CommandTable table;
  table.add({"grant", "grant goods",
             {{.name = "good", .kind = ParamKind::String, .choices = {"wood", "stone"}},
              {.name = "amount", .kind = ParamKind::Integer, .required = false, .min = 1, .max = 999},
              {.name = "share", .kind = ParamKind::Number, .required = false, .min = 0, .max = 1},
              {.name = "quiet", .kind = ParamKind::Boolean, .required = false}}},
            [&runs](const CommandArgs& args) {
              ++runs;
              // The text can be dereferenced because "good" is required and checked before this
              // runs; "amount" is optional and falls back to 4.
              return CommandResult{"granted " + *args.text("good"), {{"amount", args.number("amount").value_or(4)}}};
            });
  return table;
}

TEST(CommandTable, RunsCheckedCommandsAndReportsResults) {
  int runs = 0;
  const CommandTable table = sampleTable(runs);
  EXPECT_EQ(table.run("grant", parseJson(R"({"good":"wood","amount":12,"quiet":true,"share":0.5})")),
            R"({"message":"granted wood","amount":12})");
  // A null stands for a left-out optional argument.
  EXPECT_EQ(table.run("grant", parseJson(R"({"good":"stone","amount":null})")), R"({"message":"granted stone","amount":4})");
  EXPECT_EQ(runs, 2);
}

TEST(CommandTable, RefusesBadCallsBeforeRunning) {
  int runs = 0;
  const CommandTable table = sampleTable(runs);
  // The first row is not JSON but a marker: the loop turns it into a call of an unknown command
  // with null arguments. The other rows are arguments for "grant".
  const std::pair<const char*, const char*> cases[] = {
      {R"(nope)", "Unknown command: \"nope\""},
      {R"([])", "grant: arguments must be a record of named values"},
      {R"({})", "grant: good is required"},
      {R"({"good":null})", "grant: good is required"},
      {R"({"good":"gold"})", "grant: good must be one of wood/stone, not \"gold\""},
      {R"({"good":5})", "grant: good must be a text"},
      {R"({"good":"wood","amount":1.5})", "grant: amount must be a whole number"},
      {R"({"good":"wood","amount":"3"})", "grant: amount must be a whole number"},
      {R"({"good":"wood","amount":0})", "grant: amount must be from 1 to 999"},
      {R"({"good":"wood","share":2})", "grant: share must be from 0 to 1"},
      {R"({"good":"wood","quiet":1})", "grant: quiet must be true or false"},
      {R"({"good":"wood","colour":"red"})", "grant: unknown argument \"colour\""},
  };
  for (const auto& [args, message] : cases) {
    const bool unknown = std::string_view(args) == "nope";
    try {
      table.run(unknown ? "nope" : "grant", unknown ? JsonValue() : parseJson(args));
      // Reached only if the call was accepted.
      ADD_FAILURE() << args << " ran";
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), message) << args;
    }
  }
  EXPECT_EQ(runs, 0);
}

TEST(CommandTable, DescribesItselfForThePage) {
  int runs = 0;
  const CommandTable table = sampleTable(runs);
  const JsonValue described = parseJson(table.describe());
  ASSERT_EQ(described.items().size(), 1u);
  const JsonValue& grant = described.items()[0];
  EXPECT_EQ(grant.find("name")->string(), "grant");
  const auto& params = grant.find("params")->items();
  ASSERT_EQ(params.size(), 4u);
  // Parameters and choices are described in the order declared, so they can be read by position.
  EXPECT_EQ(params[0].find("choices")->items()[1].string(), "stone");
  EXPECT_EQ(params[1].find("kind")->string(), "integer");
  EXPECT_EQ(params[1].find("max")->number(), 999);
  EXPECT_FALSE(params[3].find("required")->boolean());
  // The table is const, so a copy is extended. The repeated name throws before the null function
  // would be stored.
  EXPECT_THROW(CommandTable(table).add({"grant", "", {}}, nullptr), GameError);
}

}  // namespace
}  // namespace kelmarn
