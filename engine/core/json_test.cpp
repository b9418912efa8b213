/*
 * Tests number formatting, the JSON writer, the hash function and the JSON reader. Formatting is
 * checked against a fixed table and, where node is installed, against node's own output for
 * thousands of doubles exchanged through temporary files. The reader is checked on text with
 * escapes, repeated keys and surrounding spaces, and on malformed inputs that must all raise
 * GameError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

TEST(JsNumber, LaysOutDigitsTheWayJavaScriptDoes) {
  struct Case {
    double value;
    const char* text;
  };
  // The rows sit on both sides of the switches to exponent form: 1e20 is written out but 1e21 is
  // not, and 0.000001 is but 1e-7 is not. 9007199254740993 has no double of its own, so the
  // literal already holds ...992.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {3, "3"},
      {-7, "-7"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {100, "100"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {123456789012345680000.0, "123456789012345680000"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {1.25e-7, "1.25e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},
      {4294967295, "4294967295"},
      {9007199254740993.0, "9007199254740992"},
      {kInfinity, "Infinity"},
      {-kInfinity, "-Infinity"},
      {kNaN, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatJsNumber(c.value), c.text);
}

// Compares String(x) of node with ours on many random bit patterns (all exponents, both signs) and on
// random integers and short decimals, the values a saved game is full of.
TEST(JsNumber, AgreesWithNodeOnRandomDoubles) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  // The fixed seed makes every run test the same values, so a mismatch can be reproduced.
  std::mt19937_64 random(20261216);
  std::vector<double> values;
  for (int k = 0; k < 20000; ++k) {
    double v = __builtin_bit_cast(double, random());
    // Random bits can form NaN or an infinity; the fixed table covers those.
    if (v != v || std::isinf(v)) continue;
    values.push_back(v);
  }
  // Shifting by 11 leaves 53 bits, which a double holds exactly, so the division by 1000 is the
  // only rounding.
  for (int k = 0; k < 3000; ++k) values.push_back(static_cast<double>(static_cast<std::int64_t>(random() >> 11)) / 1000);
  for (int k = 0; k < 3000; ++k) values.push_back(static_cast<double>(random() % 100000) / 7.0 * ((k % 7) - 3));
  // Sweeps the decimal exponents from values that underflow to zero, through the subnormals, up to
  // nearly the largest double.
  for (int e = -325; e <= 308; ++e) values.push_back(std::strtod(("1.2345e" + std::to_string(e)).c_str(), nullptr));

  const std::string input = ::testing::TempDir() + "kelmarn_js_numbers.txt";
  const std::string output = ::testing::TempDir() + "kelmarn_js_numbers_node.txt";
  {
    // The enclosing block closes the file, and so flushes it, before node is started.
    std::ofstream out(input);
    char buffer[32];
    for (const double v : values) {
      // The bits travel as 16 hex digits, so no decimal conversion can alter a value before node
      // formats it.
      std::snprintf(buffer, sizeof buffer, "%016llx\n",
                    static_cast<unsigned long long>(__builtin_bit_cast(std::uint64_t, v)));
      out << buffer;
    }
  }
  // Writes the bits and reads the double back in the same byte order, so the machine's own order
  // does not matter. The script uses single quotes only, because the command line wraps it in
  // double quotes.
  const std::string script =
      "const fs=require('fs');const b=Buffer.alloc(8);const out=[];"
      "for(const h of fs.readFileSync(process.argv[1],'utf8').trim().split('\\n')){"
      "b.writeBigUInt64BE(BigInt('0x'+h));out.push(String(b.readDoubleBE(0)));}"
      "fs.writeFileSync(process.argv[2],out.join('\\n')+'\\n');";
  const std::string command = "node -e \"" + script + "\" " + input + " " + output;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(output);
  std::string line;
  std::size_t k = 0, mismatches = 0;
  while (std::getline(in, line) && k < values.size()) {
    // Every mismatch is counted, but only the first ten are printed.
    if (line != formatJsNumber(values[k]) && ++mismatches <= 10) {
      ADD_FAILURE() << "node " << line << " vs ours " << formatJsNumber(values[k]);
    }
    ++k;
  }
  // Catches output that ends early, which would otherwise pass with the remaining values never
  // compared.
  EXPECT_EQ(k, values.size());
  EXPECT_EQ(mismatches, 0u);
}

TEST(JsonWriter, WritesCompactTextWithKeysInOrder) {
  JsonWriter w;
  w.beginObject().key("b").number(1).key("a").beginArray().number(0.5).string("x\"y\n").boolean(true).null().endArray();
  // JSON has no NaN, so the writer puts null, whereas formatJsNumber gives the text "NaN".
  w.key("empty").beginObject().endObject().key("nan").number(kNaN).endObject();
  EXPECT_EQ(w.text(), R"({"b":1,"a":[0.5,"x\"y\n",true,null],"empty":{},"nan":null})");
}

TEST(Fnv1a, KnownValues) {
  // The hash is compared as text of 16 lower-case hex digits, so a change of digit order or letter
  // case fails too.
  EXPECT_EQ(fnv1a64Hex(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a64Hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(fnv1a64Hex("foobar"), "85944171f73967e8");
}

TEST(JsonReader, ReadsWhatTheWriterWrites) {
  const JsonValue v = parseJson(R"( {"b":1,"a":[0.5,"x\"y\n\u00e9",true,null],"n":-1.25e-7,"b":2} )");
  ASSERT_TRUE(v.isObject());
  EXPECT_EQ(v.find("b")->number(), 2);  // the last of repeated keys, as JSON.parse keeps
  const auto& a = v.find("a")->items();
  // ASSERT stops the test here if the size is wrong, before the indexing below could run past the
  // end.
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].number(), 0.5);
  EXPECT_EQ(a[1].string(), "x\"y\n\xc3\xa9");
  EXPECT_TRUE(a[2].boolean());
  EXPECT_TRUE(a[3].isNull());
  EXPECT_EQ(v.find("n")->number(), -1.25e-7);
  EXPECT_EQ(v.find("missing"), nullptr);
}

TEST(JsonReader, RefusesMalformedText) {
  // Each text breaks a different point of the grammar, among them an early end, a trailing comma,
  // a leading zero, a bare key, an unknown escape and a raw control character.
  const char* cases[] = {"",         "{",          "[1,]",      "{\"a\" 1}", "01",   "1.",
                         "-",        "\"abc",      "tru",       "[1] x",     "{a:1}", "\"\\q\"",
                         "1e",       "[\"\x01\"]", "{\"a\":1,}"};
  for (const char* text : cases) EXPECT_THROW(parseJson(text), GameError) << text;
  // Deep nesting is refused instead of exhausting the stack.
  EXPECT_THROW(parseJson(std::string(100000, '[')), GameError);
}

}  // namespace
}  // namespace kelmarn
