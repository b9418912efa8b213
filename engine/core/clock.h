#pragma once
// The fixed-step game clock. The frame loop hands it the scaled frame time; it turns that into whole
// steps of `timestep` seconds (at most `maxFrameDelta` seconds per update, the rest is dropped) and runs
// the registered systems once per step, in registration order, always with exactly `timestep`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelmarn {

inline constexpr double DEFAULT_DAY_DURATION = 300;
inline constexpr double DEFAULT_TIMESTEP = 1.0 / 30;
inline constexpr double DEFAULT_MAX_FRAME_DELTA = 0.25;

struct SimClockOptions {
  std::optional<double> timestep = std::nullopt;
  std::optional<double> maxFrameDelta = std::nullopt;
  std::optional<double> dayDuration = std::nullopt;
};

class SimClock {
 public:
  using System = std::function<void(double timestep)>;

  // Removes the system it was returned for; removing twice does nothing.
  class Removal {
   public:
    void operator()() const;

   private:
    friend class SimClock;
    Removal(SimClock* clock, std::uint64_t id) : clock_(clock), id_(id) {}
    SimClock* clock_;
    std::uint64_t id_;
  };

  // Throws RangeError "timestep must be > 0" (likewise maxFrameDelta, dayDuration) for a value that is
  // not a number greater than 0; a missing option takes its default.
  explicit SimClock(const SimClockOptions& options = {});
  SimClock(const SimClock&) = delete;
  SimClock& operator=(const SimClock&) = delete;

  // Runs the steps that fit into the accumulated time; returns how many ran. A frame time that is
  // negative, NaN or infinite counts as 0.
  int update(double frameSeconds);

  // Throws TypeError "system must be a function" for an empty system.
  Removal addSystem(System system);

  void reset() noexcept;

  // Moves the clock without running systems. The tick count is the given one when finite, else
  // round(elapsed ÷ timestep). A non-finite elapsed time is refused with a RangeError: a clock at NaN
  // would carry NaN into every calendar value and the save.
  void seek(double elapsed, std::optional<double> tickCount = std::nullopt);

  double elapsed() const noexcept { return elapsed_; }
  double tickCount() const noexcept { return tickCount_; }
  double day() const noexcept;
  double secondsIntoDay() const noexcept;
  double timestep() const noexcept { return timestep_; }
  double maxFrameDelta() const noexcept { return maxFrameDelta_; }
  double dayDuration() const noexcept { return dayDuration_; }

 private:
  void removeSystem(std::uint64_t id) noexcept;

  struct Entry {
    std::uint64_t id;
    // Shared so a system that removes itself while running is not destroyed under its own call.
    std::shared_ptr<const System> run;
  };

  double timestep_;
  double maxFrameDelta_;
  double dayDuration_;
  double accumulator_ = 0;
  double elapsed_ = 0;
  double tickCount_ = 0;
  std::uint64_t nextSystemId_ = 1;
  std::vector<Entry> systems_;
};

}  // namespace kelmarn
