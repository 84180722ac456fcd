// The rules of the ZOL converters themselves, beyond what any module owes the host: their names,
// their about texts and their audio object, which does no audio work and only tells the host that it
// ran. Each runs only on a module that semval takes for a converter (module_profile.h) and is skipped,
// with the reason, on any other.
#include "check_families.h"
#include "check_support.h"
#include "identity_rules.h"
#include "protocol.h"
#include "zol/host/host.h"
#include "zol/host/library.h"
#include "zol/host/module_records.h"

namespace zol::semval {

CheckResult checkConverterName(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded() || !run.onlyForConverters()) return run.result;
  // The name's form and its agreement with pins 1 and 2 make the module a converter; what is left to
  // compare is the file it came in.
  const std::string& name = run.profile().name;
  const std::string expected = expectedModuleName(path);
  if (expected.empty()) {
    return run.finish("\"" + name + "\" names the types of pins 1 and 2; the file name follows no deliverable " +
                      "pattern, so the name was not compared with it");
  }
  if (expected != name) run.fail("the file promises the module \"" + expected + "\" but it is named \"" + name + "\"");
  return run.finish("\"" + name + "\" names the types of pins 1 and 2, as its file name promises");
}

CheckResult checkAboutText(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded() || !run.onlyForConverters()) return run.result;
  const std::string about = run.library().aboutText();
  const auto problems = aboutTextProblems(about, run.profile().name);
  for (const std::string& problem : problems) run.fail(problem);
  if (problems.empty()) {
    const size_t firstLine = about.find('\n');
    run.result.details = "well formed: \"" + about.substr(0, firstLine) + "\"";
  }
  return run.result;
}

CheckResult checkProcessNotice(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded() || !run.onlyForConverters()) return run.result;
  const host::Library& library = run.library();
  host::Host host;
  host::AudioModule& audio = host.createAudio(library);
  audio.dispatch(code(AudioOpcode::Open));
  for (int32_t index = 0; index < 4; ++index) {
    const host::ModuleWords properties(library, 8);
    const intptr_t answer = audio.dispatch(code(AudioOpcode::GetPinProperties), index, 0, properties.address());
    if (answer != 0) {
      run.fail("audio opcode 6 for pin " + std::to_string(index) + " answered " + std::to_string(answer) +
               ": a converter's audio object declares no pins");
    }
  }
  if (audio.recordFields().processRoutine == 0) {
    run.fail("no process routine after open");
  } else {
    const int before = audio.processNotices;
    for (int call = 0; call < 3; ++call) audio.process(0, 64);
    if (audio.processNotices - before != 3) {
      run.fail("3 calls of the process routine sent " + std::to_string(audio.processNotices - before) +
               " ProcessNotice requests instead of 3");
    }
  }
  audio.close();
  return run.finish("no audio pins; each of 3 calls of the process routine sent one ProcessNotice");
}

}  // namespace zol::semval
