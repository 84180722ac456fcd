#include "event_generator.h"

#include <bit>

#include "hostile_values.h"
#include "protocol.h"

namespace zol::semval {

int32_t EventGenerator::pin() {
  if (profile_.pins.empty()) return 0;
  return static_cast<int32_t>(random_.below(static_cast<uint32_t>(profile_.pins.size())));
}

int32_t EventGenerator::setting() {
  const std::vector<int32_t>& settings = profile_.settingPins;
  if (settings.empty()) return pin();
  return settings[random_.below(static_cast<uint32_t>(settings.size()))];
}

TextSpec EventGenerator::text() {
  TextSpec spec;
  spec.seed = static_cast<uint32_t>(random_.next());
  const uint32_t roll = random_.below(100);
  if (roll < 55) {
    spec.pattern = TextPattern::Literal;
    spec.seed %= static_cast<uint32_t>(literalTexts().size());
  } else if (roll < 72) {
    spec.pattern = TextPattern::RandomWords;
    spec.length = 1 + random_.below(40);
  } else if (roll < 82) {
    spec.pattern = TextPattern::Digits;
    spec.length = 1 + random_.below(30);
  } else if (roll < 89) {
    spec.pattern = TextPattern::Entries;
    spec.length = random_.below(20);
  } else if (roll < 95) {
    static const uint32_t lengths[] = {999, 1000, 1001, 1, 2, 50};
    spec.pattern = TextPattern::Repeat;
    spec.byte = static_cast<uint8_t>(1 + random_.below(255));
    spec.length = lengths[random_.below(6)];
  } else {
    spec.pattern = TextPattern::RandomBytes;
    spec.length = 1 + random_.below(64);
  }
  return spec;
}

TextSpec EventGenerator::choices() {
  TextSpec spec;
  spec.seed = static_cast<uint32_t>(random_.next());
  const uint32_t roll = random_.below(100);
  if (roll < 60) {
    spec.pattern = TextPattern::Entries;
    spec.length = random_.below(13);
  } else if (roll < 75) {
    spec.pattern = TextPattern::Literal;
    spec.seed %= static_cast<uint32_t>(literalTexts().size());
  } else if (roll < 85) {
    static const uint32_t lengths[] = {999, 1000, 1001};
    spec.pattern = TextPattern::ListOfLength;
    spec.length = lengths[random_.below(3)];
  } else if (roll < 95) {
    spec.pattern = TextPattern::WideMixed;
    spec.length = 1 + random_.below(40);
  } else {
    spec.pattern = TextPattern::RandomWords;
    spec.length = 1 + random_.below(40);
  }
  return spec;
}

Event EventGenerator::valueFor(int32_t pin) {
  Event event;
  event.pin = pin;
  const int32_t dataType =
      static_cast<size_t>(pin) < profile_.pins.size() ? profile_.pins[static_cast<size_t>(pin)].dataType : 8;
  if (pickableOnly_) {
    const auto& choices = static_cast<size_t>(pin) < profile_.choiceValues.size()
                              ? profile_.choiceValues[static_cast<size_t>(pin)]
                              : std::vector<int32_t>();
    const bool isParameter =
        static_cast<size_t>(pin) < profile_.pins.size() &&
        profile_.pins[static_cast<size_t>(pin)].direction == static_cast<int32_t>(PinDirection::Parameter);
    if (dataType == code(PinDataType::Bool)) {
      return Event{EventKind::SetInt, pin, static_cast<int32_t>(random_.below(2)), 0, {}};
    }
    if (dataType == code(PinDataType::List) && isParameter && !choices.empty()) {
      return Event{EventKind::SetInt, pin, choices[random_.below(static_cast<uint32_t>(choices.size()))], 0, {}};
    }
  }
  const auto hostileInteger = [&] {
    return hostileIntegers()[random_.below(static_cast<uint32_t>(hostileIntegers().size()))];
  };
  switch (static_cast<PinDataType>(dataType)) {
    case PinDataType::Text:
      event.kind = EventKind::SetText;
      event.text = text();
      break;
    case PinDataType::Float: {
      static const float ordinary[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.5f, 10.0f, 100.25f, -3.75f, 1e5f, 0.4f, 7.0f};
      event.kind = EventKind::SetFloat;
      event.bits = random_.chance(70)
                       ? std::bit_cast<uint32_t>(ordinary[random_.below(11)])
                       : hostileFloatBits()[random_.below(static_cast<uint32_t>(hostileFloatBits().size()))];
      break;
    }
    case PinDataType::Bool:
      event.kind = EventKind::SetInt;
      event.number = random_.chance(80) ? static_cast<int32_t>(random_.below(2)) : hostileInteger();
      break;
    case PinDataType::List:
      event.kind = EventKind::SetInt;
      event.number = random_.chance(75) ? static_cast<int32_t>(random_.below(profile_.isPassingMode(pin) ? 6 : 8))
                                        : hostileInteger();
      break;
    default:
      event.kind = EventKind::SetInt;
      event.number = random_.chance(70) ? static_cast<int32_t>(random_.below(24)) - 3 : hostileInteger();
      break;
  }
  return event;
}

Event EventGenerator::event(Mix mix) {
  const uint32_t roll = random_.below(100);
  Event event;
  if (roll < 52) return valueFor(pin());
  if (roll < 60) {
    // A converter's passing mode, so that every direction gets its turn; any other module's settings.
    if (!profile_.converter()) return valueFor(setting());
    event.kind = EventKind::SetInt;
    event.pin = 0;
    event.number = static_cast<int32_t>(random_.below(6));
    return event;
  }
  if (roll < 70) {
    event.kind = EventKind::Report;
    event.pin = pin();
    return event;
  }
  if (roll < 80) {
    event.kind = EventKind::ConnectList;
    event.pin = pin();
    // Mostly List pins, where a wired list means something.
    for (int attempt = 0; attempt < 4 && !profile_.pins.empty(); ++attempt) {
      if (profile_.pins[static_cast<size_t>(event.pin)].dataType == code(PinDataType::List)) break;
      event.pin = pin();
    }
    event.text = choices();
    event.number = static_cast<int32_t>(random_.below(8));
    return event;
  }
  if (roll < 85) {
    event.kind = EventKind::ChangeChoices;
    event.pin = pin();
    event.text = choices();
    return event;
  }
  if (roll < 92) {
    event.kind = EventKind::Disconnect;
    event.pin = pin();
    return event;
  }
  if (roll < 97 && mix.reportModes) {
    event.kind = EventKind::SetReportMode;
    event.number = static_cast<int32_t>(random_.below(3));
    return event;
  }
  if (mix.reopen) {
    event.kind = EventKind::Reopen;
    return event;
  }
  return valueFor(pin());
}

std::vector<Event> EventGenerator::sequence(size_t length, Mix mix) {
  std::vector<Event> events;
  events.reserve(length);
  for (size_t i = 0; i < length; ++i) events.push_back(event(mix));
  return events;
}

}  // namespace zol::semval
