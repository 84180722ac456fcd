// Hostile values: texts of every length and byte, numbers at every limit, list choices texts of
// every size, fed into every pin in every passing mode from both sides, under the rules of conduct.
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

#include "check_families.h"
#include "check_support.h"
#include "progress.h"
#include "protocol.h"

namespace zol::semval {
namespace {

// One hostile value and the events that deliver it; heavy values (tens of kilobytes) cost enough to
// be spread over the passing modes rather than repeated in each.
struct Feed {
  std::vector<Event> steps;
  bool heavy = false;
};

// Hostile values fed to one pin of a converter: in every passing mode from both sides, or with modes
// and sides in rotation at low strictness.
std::vector<Scenario> converterFeeds(int32_t pin, const std::vector<Feed>& values, const Counts& counts) {
  const auto isSide = [](int32_t candidate) { return candidate == 1 || candidate == 2; };
  std::vector<Scenario> scenarios;
  if (counts.everyModeAndSide) {
    std::vector<std::pair<int32_t, int32_t>> combinations;
    for (int32_t mode = 0; mode < 6; ++mode) {
      for (int32_t side = 1; side <= 2; ++side) {
        if (pin == 0 && mode > 0) break;           // the passing mode is what is being fed
        if (isSide(pin) && side != pin) continue;  // feeding the pin makes it the side
        combinations.emplace_back(mode, side);
      }
    }
    for (size_t c = 0; c < combinations.size(); ++c) {
      size_t heavyIndex = 0;  // heavy value k goes into combination k modulo their number
      Scenario scenario;
      if (pin != 0) scenario.events.push_back(passingMode(combinations[c].first));
      scenario.events.push_back(report(combinations[c].second));
      for (const Feed& value : values) {
        const bool fed = !value.heavy || counts.longByteRepeats || heavyIndex++ % combinations.size() == c;
        if (fed) scenario.events.insert(scenario.events.end(), value.steps.begin(), value.steps.end());
      }
      scenarios.push_back(std::move(scenario));
    }
    return scenarios;
  }
  Scenario scenario;
  for (size_t i = 0; i < values.size(); ++i) {
    if (pin != 0) scenario.events.push_back(passingMode(static_cast<int32_t>(i % 6)));
    scenario.events.push_back(report(isSide(pin) ? pin : static_cast<int32_t>(1 + (i / 6) % 2)));
    scenario.events.insert(scenario.events.end(), values[i].steps.begin(), values[i].steps.end());
  }
  scenarios.push_back(std::move(scenario));
  return scenarios;
}

// Hostile values fed to one pin of any other module, each followed by a change of another pin the
// module acts on, so that the value is used: every such pin in a scenario of its own, or in rotation
// at low strictness.
std::vector<Scenario> moduleFeeds(const ModuleProfile& profile, int32_t pin, const std::vector<Feed>& values,
                                  const Counts& counts) {
  std::vector<int32_t> others;
  for (const int32_t driven : profile.drivenPins) {
    if (driven != pin) others.push_back(driven);
  }
  const size_t count = counts.everyModeAndSide && !others.empty() ? others.size() : 1;
  std::vector<Scenario> scenarios(count);
  for (size_t c = 0; c < count; ++c) {
    size_t heavyIndex = 0;  // heavy value k goes into scenario k modulo their number
    for (size_t i = 0; i < values.size(); ++i) {
      const Feed& value = values[i];
      const bool fed = !value.heavy || counts.longByteRepeats || heavyIndex++ % count == c;
      if (!fed) continue;
      scenarios[c].events.insert(scenarios[c].events.end(), value.steps.begin(), value.steps.end());
      if (!others.empty()) scenarios[c].events.push_back(report(others[count > 1 ? c : i % others.size()]));
    }
  }
  return scenarios;
}

std::vector<Scenario> feedScenarios(const ModuleProfile& profile, int32_t pin, const std::vector<Feed>& values,
                                    const Counts& counts) {
  return profile.converter() ? converterFeeds(pin, values, counts) : moduleFeeds(profile, pin, values, counts);
}

bool isHeavy(const TextSpec& text) { return text.length >= 4096 && text.pattern != TextPattern::Literal; }

std::vector<TextSpec> hostileTexts(const Counts& counts) {
  std::vector<TextSpec> texts;
  const auto add = [&](TextPattern pattern, uint32_t length, uint8_t byte = 0, uint32_t seed = 7) {
    texts.push_back(TextSpec{pattern, byte, length, seed});
  };
  for (const uint32_t length :
       {0u, 1u, 2u, 16u, 255u, 256u, 998u, 999u, 1000u, 1001u, 1023u, 1024u, 1025u, 4096u, 65535u, 65536u, 100000u}) {
    add(TextPattern::Repeat, length, 'a');
  }
  for (const uint32_t length : {999u, 1000u, 1001u, 100000u}) {
    for (const uint8_t byte : {uint8_t{'9'}, uint8_t{','}, uint8_t{' '}, uint8_t{'='}, uint8_t{'-'}, uint8_t{0xFF}}) {
      add(TextPattern::Repeat, length, byte);
    }
  }
  for (const uint32_t length : {255u, 999u, 1000u, 1001u, 65536u, 100000u}) add(TextPattern::AllBytes, length);
  for (const uint32_t count : {1000u, 5000u}) add(TextPattern::Entries, count);
  for (const uint32_t length : {20u, 400u, 1000u, 100000u}) add(TextPattern::Digits, length);
  for (const uint32_t length : {1000u, 100000u}) {
    add(TextPattern::RandomWords, length);
    add(TextPattern::RandomBytes, length);
  }
  for (uint32_t i = 0; i < literalTexts().size(); ++i) add(TextPattern::Literal, 0, 0, i);
  for (uint32_t byte = 1; byte <= 255; ++byte) add(TextPattern::Repeat, 1, static_cast<uint8_t>(byte));
  if (counts.longByteRepeats) {
    for (uint32_t byte = 1; byte <= 255; ++byte) add(TextPattern::Repeat, 1000, static_cast<uint8_t>(byte));
  }
  return texts;
}

// A literal text by its content, so that the lists below say what they feed.
TextSpec literal(const std::string& text) {
  const auto& texts = literalTexts();
  const auto found = std::find(texts.begin(), texts.end(), text);
  return TextSpec{TextPattern::Literal, 0, 0, static_cast<uint32_t>(found - texts.begin())};
}

std::vector<TextSpec> hostileChoices() {
  return {TextSpec{TextPattern::ListOfLength, 0, 0, 0},
          TextSpec{TextPattern::ListOfLength, 0, 999, 0},
          TextSpec{TextPattern::ListOfLength, 0, 1000, 0},
          TextSpec{TextPattern::ListOfLength, 0, 1001, 0},
          TextSpec{TextPattern::ListOfLength, 0, 50000, 0},
          TextSpec{TextPattern::Entries, 0, 5000, 0},
          TextSpec{TextPattern::WideMixed, 0, 1000, 3},
          TextSpec{TextPattern::WideMixed, 0, 50000, 4},
          TextSpec{TextPattern::RandomWords, 0, 50000, 5},
          TextSpec{TextPattern::Repeat, ',', 1000, 0},
          TextSpec{TextPattern::Repeat, '=', 50000, 0},
          TextSpec{TextPattern::Entries, 0, 1, 0},
          literal("a=2147483647,b"),
          literal("a=-2147483648,b"),
          literal("-2147483648=2147483647")};
}

CheckResult feedHostile(const std::string& path, const Settings& settings,
                        const std::function<std::vector<Feed>(int32_t pin, const ModuleProfile&)>& valuesFor,
                        const std::string& what) {
  CheckRun run(path, settings);
  if (!run.loaded() || !run.hasPins()) return run.result;
  const Rule rule = conductRule(run);
  size_t fed = 0;
  std::string pins;
  for (size_t pin = 0; pin < run.profile().pins.size(); ++pin) {
    const auto index = static_cast<int32_t>(pin);
    const auto values = valuesFor(index, run.profile());
    if (values.empty()) continue;
    reportStep(what + " into " + describePin(run.profile(), index));
    const auto scenarios = feedScenarios(run.profile(), index, values, run.counts);
    for (const Scenario& scenario : scenarios) fed += scenario.events.size();
    if (!run.keeps(rule, scenarios)) return run.result;
    pins += (pins.empty() ? "" : ", ") + std::to_string(pin);
  }
  if (pins.empty()) return run.skip("no pin of the module takes " + what);
  std::string how;
  if (run.profile().converter()) {
    how = run.counts.everyModeAndSide ? " in every passing mode" : " with modes in rotation";
  } else {
    how = run.counts.everyModeAndSide ? ", each followed by a change of every other input"
                                      : ", each followed by a change of another input in rotation";
  }
  return run.finish(std::to_string(fed) + " events of " + what + " into pins " + pins + how);
}

}  // namespace

CheckResult checkHostileTexts(const std::string& path, const Settings& settings) {
  const auto texts = hostileTexts(countsFor(settings.strictness));
  return feedHostile(
      path, settings,
      [&](int32_t pin, const ModuleProfile& profile) {
        const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
        std::vector<Feed> values;
        if (declared.dataType != code(PinDataType::Text)) return values;
        for (const TextSpec& text : texts)
          values.push_back({{Event{EventKind::SetText, pin, 0, 0, text}}, isHeavy(text)});
        return values;
      },
      "hostile texts");
}

CheckResult checkHostileNumbers(const std::string& path, const Settings& settings) {
  return feedHostile(
      path, settings,
      [](int32_t pin, const ModuleProfile& profile) {
        const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
        std::vector<Feed> values;
        if (declared.dataType == code(PinDataType::Text)) return values;
        if (declared.dataType == code(PinDataType::Float)) {
          for (const uint32_t bits : hostileFloatBits()) {
            values.push_back({{Event{EventKind::SetFloat, pin, 0, bits, {}}}});
          }
        } else {
          for (const int32_t number : hostileIntegers()) {
            values.push_back({{Event{EventKind::SetInt, pin, number, 0, {}}}});
          }
        }
        return values;
      },
      "hostile numbers");
}

CheckResult checkHostileLists(const std::string& path, const Settings& settings) {
  const auto choices = hostileChoices();
  return feedHostile(
      path, settings,
      [&](int32_t pin, const ModuleProfile& profile) {
        const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
        std::vector<Feed> values;
        if (declared.dataType != code(PinDataType::List)) {
          // Every pin can be wired and unwired; list converters rebuild their lists when it happens.
          values.push_back({{Event{EventKind::ConnectList, pin, 1, 0, TextSpec{TextPattern::Entries, 0, 12, 0}},
                             Event{EventKind::Disconnect, pin, 0, 0, {}}}});
          return values;
        }
        // After each change the module acts on another pin: a converter's other side, another
        // module's first other input (none when it has no other).
        std::optional<int32_t> other;
        if (profile.converter()) {
          other = pin == 1 ? 2 : 1;
        } else {
          for (const int32_t driven : profile.drivenPins) {
            if (driven != pin && !other) other = driven;
          }
        }
        for (size_t i = 0; i < choices.size(); ++i) {
          std::vector<Event> steps = {Event{EventKind::ConnectList, pin, 0, 0, choices[i]}};
          for (const int32_t choice : {0, 1, 4999, 5000, -1, INT_MAX, INT_MIN}) {
            steps.push_back(Event{EventKind::SetInt, pin, choice, 0, {}});
          }
          if (other) steps.push_back(report(*other));
          steps.push_back(Event{EventKind::ChangeChoices, pin, 0, 0, choices[(i + 1) % choices.size()]});
          steps.push_back(Event{EventKind::SetInt, pin, 2, 0, {}});
          if (other) steps.push_back(report(*other));
          steps.push_back(Event{EventKind::Disconnect, pin, 0, 0, {}});
          steps.push_back(Event{EventKind::SetInt, pin, 3, 0, {}});
          const TextSpec& next = choices[(i + 1) % choices.size()];
          values.push_back({std::move(steps), isHeavy(choices[i]) || isHeavy(next)});
        }
        return values;
      },
      "hostile list choices");
}

}  // namespace zol::semval
