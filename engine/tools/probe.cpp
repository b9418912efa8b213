// kelmarn-probe: answers engine calls read from standard input, one per line, so a test can put the
// native engine and the WebAssembly engine side by side on the same inputs. Numbers travel as the 16
// hex digits of their IEEE bits, in and out, so nothing is lost to printing.
//
//   random <seed> <count>                 count draws, then the state
//   randomInt <seed> <lo> <hi> <count>    count draws of randomInt
//   hashInts <seed> <v>...                hashCoord2/hashCoord3/valueNoise2/valueNoise3/fractalNoise2 alike
//   phaseAt <seconds> <winter 0|1>        index, elapsedInPhase, remainingInPhase
//   daylightFraction <seconds> <winter>   secondsUntilPhase <seconds> <winter> <phase index>
//   calendar <day> <seed>                 dayOfYear yearIndex season dayInSeason daysUntil(4 seasons)
//                                         isSnowyDay snowAccumulation
//   clock <frame seconds>...              after each update: steps, elapsed, tickCount

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"

namespace {

using namespace kelmarn;

double fromHex(const std::string& text) {
  const std::uint64_t bits = std::stoull(text, nullptr, 16);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string hex(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

PhaseSchedule schedule(double winter) { return winter != 0 ? PhaseSchedule(WINTER_PHASE_SCHEDULE) : PhaseSchedule(PHASE_SCHEDULE); }

std::string answer(const std::string& verb, const std::vector<double>& a) {
  std::ostringstream out;
  auto put = [&out](double v) { out << (out.tellp() > 0 ? " " : "") << hex(v); };
  auto arg = [&a](std::size_t i) { return i < a.size() ? a[i] : 0.0; };
  if (verb == "random") {
    SeededRandom random = createSeededRandom(arg(0));
    for (double i = 0; i < arg(1); ++i) put(random.next());
    put(random.getState());
  } else if (verb == "randomInt") {
    SeededRandom random = createSeededRandom(arg(0));
    for (double i = 0; i < arg(3); ++i) put(randomInt(random, arg(1), arg(2)));
  } else if (verb == "hashInts") {
    put(hashInts(arg(0), std::span<const double>(a).subspan(a.empty() ? 0 : 1)));
  } else if (verb == "hashCoord2") {
    put(hashCoord2(arg(0), arg(1), arg(2)));
  } else if (verb == "hashCoord3") {
    put(hashCoord3(arg(0), arg(1), arg(2), arg(3)));
  } else if (verb == "valueNoise2") {
    put(valueNoise2(arg(0), arg(1), arg(2)));
  } else if (verb == "valueNoise3") {
    put(valueNoise3(arg(0), arg(1), arg(2), arg(3)));
  } else if (verb == "fractalNoise2") {
    put(fractalNoise2(arg(0), arg(1), arg(2), arg(3)));
  } else if (verb == "phaseAt") {
    const PhaseRecord r = phaseAt(arg(0), schedule(arg(1)));
    put(r.index);
    put(r.elapsedInPhase);
    put(r.remainingInPhase);
  } else if (verb == "daylightFraction") {
    put(daylightFraction(arg(0), schedule(arg(1))));
  } else if (verb == "secondsUntilPhase") {
    put(secondsUntilPhase(arg(0), schedule(arg(1)), static_cast<Phase>(static_cast<int>(arg(2)) & 3)));
  } else if (verb == "calendar") {
    const double day = arg(0);
    put(dayOfYear(day));
    put(yearIndex(day));
    put(static_cast<int>(seasonOf(day)));
    put(dayInSeason(day));
    for (int s = 0; s < 4; ++s) put(daysUntilSeason(day, static_cast<Season>(s)));
    put(isSnowyDay(arg(1), day) ? 1 : 0);
    put(snowAccumulation(arg(1), day));
  } else if (verb == "clock") {
    SimClock clock;
    for (const double frame : a) {
      put(clock.update(frame));
      put(clock.elapsed());
      put(clock.tickCount());
    }
  } else {
    return "unknown " + verb;
  }
  return out.str();
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<double> args;
    for (std::string word; words >> word;) args.push_back(fromHex(word));
    std::cout << answer(verb, args) << '\n';
  }
  return 0;
}
