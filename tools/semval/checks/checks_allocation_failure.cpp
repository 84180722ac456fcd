// Allocation failure at every point: each scenario runs once to count what the module allocates,
// then once for each allocation k with that one failing (spread evenly where there are many).
#include <charconv>

#include "allocation_watch.h"
#include "check_families.h"
#include "fault_scenarios.h"

namespace zol::semval {
namespace {

FaultPoint allocationPoint(uint64_t allocation, uint64_t of) {
  FaultPoint point;
  point.fault.kind = Fault::Kind::Allocation;
  point.fault.allocation = static_cast<uint32_t>(allocation);
  point.name = std::to_string(allocation);
  point.description = "allocation " + point.name + (of > 0 ? " of " + std::to_string(of) : std::string()) + " failing";
  return point;
}

}  // namespace

CheckResult checkAllocationFailure(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  if (allocationWatch() == nullptr && run.library().heap() == nullptr) {
    run.result.outcome = Outcome::Skipped;
    run.result.details = "this build cannot see the modules' allocations (Windows modules carry their own C runtime)";
    return run.result;
  }
  LibraryAllocationWatch watch(run.library(), allocationWatch());
  FaultFamily family;
  family.what = "allocation failure";
  family.keepsNoHalfBuiltState = true;
  family.nothingToFail = "the module made no allocation that this program sees (" + watch.watch()->sees() + ")";
  family.pointsOf = [](const Trace& faultFree) {
    std::vector<FaultPoint> points;
    const uint64_t count = faultFree.allocations.allocations;
    for (uint64_t allocation = 1; allocation <= count; ++allocation)
      points.push_back(allocationPoint(allocation, count));
    return points;
  };
  family.pointNamed = [](const std::string& name) -> std::optional<FaultPoint> {
    uint32_t allocation = 0;
    const auto parsed = std::from_chars(name.data(), name.data() + name.size(), allocation);
    if (parsed.ec != std::errc() || parsed.ptr != name.data() + name.size() || allocation == 0) return std::nullopt;
    return allocationPoint(allocation, 0);
  };
  return runFaultFamily(run, family);
}

}  // namespace zol::semval
