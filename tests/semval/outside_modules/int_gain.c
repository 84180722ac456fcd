/* An integer gain, written the way a module developer outside the ZOL project would write one: plain
   C11 against the binary interface (the records, calls and codes of protocol/), with pins of its own
   choosing and nothing of the ZOL framework or toolkit. Built for the tests only and never shipped:
   semval must hold it to what any module owes the host, and to nothing that only the ZOL converters
   promise.

   Pins:
     0 "Input"    int input
     1 "Gain"     float parameter, 1 for a new module
     2 "Output"   int output: Input times Gain, rounded half away from zero, held within the 32-bit
                  range; NaN gives 0
     3 "Unit"     text parameter, empty for a new module
     4 "Display"  text output: the output and the unit, as in "12 dB"
   A change of Input, Gain or Unit writes Output and Display. The module copies the texts the host
   lends it at once and keeps the gain and the unit; everything else it reads from the host.

   Variants of it, built from this file with one of these defined, each carry one planted fault:
     PLANT_LEAK            closing forgets the module's copy of the unit: every opened module leaks it
     PLANT_KEPT_TEXT       the unit is not copied: the address of the host's text is kept past the
                           next request and read when the display is made
     PLANT_UNDECLARED_PIN  the display goes to pin 5, which the module never declared */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "audio_plug_record.h"
#include "gui_plug_record.h"
#include "module_properties.h"
#include "protocol.h"

#define MODULE_NAME "Int Gain (plain C)"

enum { PIN_INPUT, PIN_GAIN, PIN_OUTPUT, PIN_UNIT, PIN_DISPLAY };

#if defined(PLANT_UNDECLARED_PIN)
enum { DISPLAY_TARGET = 5 };
#else
enum { DISPLAY_TARGET = PIN_DISPLAY };
#endif

/* What the host answers for a pin that it does not hold, as from a patch of an older version. */
#define NO_SUCH_PIN ((intptr_t)-1)

static const char about[] =
    "Int Gain (plain C)\n"
    "Multiplies an integer by a gain and shows the result with a unit.\n"
    "A test module of the ZOL project, written without its framework.";

/* ---- The GUI object ---------------------------------------------------------------------------- */

typedef struct GainModule {
  ZolHostCallback host;
  ZolGuiPlugRecord record;
  float gain;
#if defined(PLANT_KEPT_TEXT)
  const char* unit; /* the host's own text */
#else
  char* unit; /* our copy; null until the first open */
  size_t unitRoom;
#endif
  int writing; /* set while the module writes, so that the host's reports of those writes are ignored */
} GainModule;

static intptr_t ask(GainModule* module, int32_t request, int32_t pin, int32_t value, void* pointer, float floatValue) {
  return module->host(&module->record, request, pin, value, pointer, floatValue);
}

/* The pin's 32-bit value; fallback when the host does not hold the pin. */
static int32_t readWord(GainModule* module, int32_t pin, int32_t fallback) {
  int32_t slot = fallback;
  if (ask(module, ZOL_REQUEST_GET_VALUE, pin, 0, &slot, 0.0f) == NO_SUCH_PIN) return fallback;
  return slot;
}

static void readGain(GainModule* module) {
  int32_t bits;
  float gain;
  memcpy(&bits, &module->gain, sizeof bits);
  bits = readWord(module, PIN_GAIN, bits);
  memcpy(&gain, &bits, sizeof gain);
  module->gain = gain;
}

/* The host lends the text until our next request. Without a text (a failing host, a pin the patch
   lacks) the unit stays as it was; so it does when there is no memory for the copy. The copy's block
   grows in steps of 64 bytes and is used again for every unit that fits. */
static void readUnit(GainModule* module) {
  const intptr_t answer = ask(module, ZOL_REQUEST_GET_TEXT, PIN_UNIT, 0, NULL, 0.0f);
  if (answer == 0 || answer == NO_SUCH_PIN) return;
  const char* text = (const char*)answer;
#if defined(PLANT_KEPT_TEXT)
  module->unit = text;
#else
  const size_t length = strlen(text);
  if (length >= module->unitRoom) {
    const size_t room = (length / 64 + 1) * 64;
    char* larger = realloc(module->unit, room);
    if (larger == NULL) return;
    module->unit = larger;
    module->unitRoom = room;
  }
  memcpy(module->unit, text, length + 1);
#endif
}

static int32_t scaled(int32_t input, float gain) {
  const double product = (double)input * (double)gain;
  if (product != product) return 0;
  if (product >= 2147483647.0) return INT32_MAX;
  if (product <= -2147483648.0) return INT32_MIN;
  return (int32_t)(product < 0.0 ? product - 0.5 : product + 0.5);
}

/* "-2147483648": at most 11 characters. Returns the length. */
static size_t writeNumber(char* out, int32_t number) {
  char digits[12];
  size_t count = 0;
  uint32_t magnitude = number < 0 ? 0u - (uint32_t)number : (uint32_t)number;
  do {
    digits[count++] = (char)('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0u);
  size_t length = 0;
  if (number < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

/* Writes Output and Display from Input, the gain and the unit. */
static void update(GainModule* module) {
  const int32_t output = scaled(readWord(module, PIN_INPUT, 0), module->gain);
  ask(module, ZOL_REQUEST_SET_VALUE, PIN_OUTPUT, output, NULL, 0.0f);
  const char* unit = module->unit != NULL ? module->unit : "";
  const size_t unitLength = strlen(unit);
  char* display = malloc(12 + 1 + unitLength + 1);
  if (display == NULL) return; /* the display waits for the next change */
  size_t length = writeNumber(display, output);
  if (unitLength > 0) {
    display[length++] = ' ';
    memcpy(display + length, unit, unitLength);
    length += unitLength;
  }
  display[length] = '\0';
  ask(module, ZOL_REQUEST_SET_TEXT, DISPLAY_TARGET, 0, display, 0.0f);
  free(display);
}

static void declarePins(GainModule* module) {
  static const struct {
    int32_t type;
    int32_t direction;
    const char* name;
  } pins[] = {{ZOL_PIN_INT, ZOL_PIN_INPUT, "Input"},
              {ZOL_PIN_FLOAT, ZOL_PIN_PARAMETER, "Gain"},
              {ZOL_PIN_INT, ZOL_PIN_OUTPUT, "Output"},
              {ZOL_PIN_TEXT, ZOL_PIN_PARAMETER, "Unit"},
              {ZOL_PIN_TEXT, ZOL_PIN_OUTPUT, "Display"}};
  for (size_t pin = 0; pin < sizeof pins / sizeof pins[0]; ++pin) {
    ask(module, ZOL_REQUEST_REGISTER_PIN, pins[pin].type, pins[pin].direction, (void*)pins[pin].name, 0.0f);
  }
  ask(module, ZOL_REQUEST_SET_VALUE, PIN_INPUT, 0, NULL, 0.0f);
  ask(module, ZOL_REQUEST_SET_VALUE, PIN_GAIN, 0, NULL, 1.0f);
  ask(module, ZOL_REQUEST_SET_VALUE, PIN_OUTPUT, 0, NULL, 0.0f);
  ask(module, ZOL_REQUEST_SET_TEXT, PIN_UNIT, 0, (void*)"", 0.0f);
  ask(module, ZOL_REQUEST_SET_TEXT, PIN_DISPLAY, 0, (void*)"0", 0.0f);
}

static void closeModule(GainModule* module) {
#if !defined(PLANT_LEAK) && !defined(PLANT_KEPT_TEXT)
  free(module->unit);
#endif
  free(module);
}

static intptr_t ZOL_CDECL guiDispatcher(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                        float floatValue) {
  (void)value;
  (void)pointer;
  (void)floatValue;
  GainModule* module = (GainModule*)((ZolGuiPlugRecord*)record)->object;
  switch (opcode) {
    case ZOL_GUI_OPEN:
      module->writing = 1;
      if (index != 1) declarePins(module); /* 1: restored, the host holds the pins and their values */
      readGain(module);
      readUnit(module);
      module->writing = 0;
      return 0;
    case ZOL_GUI_CLOSE: closeModule(module); return 1;
    case ZOL_GUI_PIN_CHANGED:
      if (module->writing) return 0;
      module->writing = 1;
      if (index == PIN_GAIN) readGain(module);
      if (index == PIN_UNIT) readUnit(module);
      if (index == PIN_INPUT || index == PIN_GAIN || index == PIN_UNIT) update(module);
      module->writing = 0;
      return 0;
    default: return 0;
  }
}

static void* makeGuiObject(ZolHostCallback host, void* hostData) {
  GainModule* module = calloc(1, sizeof *module);
  if (module == NULL) return NULL;
  module->host = host;
  module->gain = 1.0f;
  module->record.magic = ZOL_GUI_RECORD_MAGIC;
  module->record.version = 1;
  module->record.dispatcher = guiDispatcher;
  module->record.hostData = hostData;
  module->record.object = module;
  return &module->record;
}

/* ---- The audio object: no audio pins and no audio work ------------------------------------------ */

typedef struct GainAudio {
  ZolAudioPlugRecord record;
  intptr_t processReference[4]; /* the routine and three words, as the reply to opcode 13 names them */
} GainAudio;

static void ZOL_CDECL process(void* object, int32_t offset, int32_t count) {
  (void)object;
  (void)offset;
  (void)count;
}

static void ZOL_CDECL onEvent(void* object, intptr_t* event) {
  (void)object;
  (void)event;
}

static intptr_t ZOL_CDECL audioDispatcher(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                          float floatValue) {
  (void)index;
  (void)value;
  (void)pointer;
  (void)floatValue;
  static intptr_t reply[4];
  GainAudio* audio = (GainAudio*)((ZolAudioPlugRecord*)record)->object;
  switch (opcode) {
    case ZOL_AUDIO_CLOSE: free(audio); return 1;
    case ZOL_AUDIO_OPCODE_13:
      reply[0] = 1;
      reply[1] = 16;
      reply[2] = (intptr_t)audio->processReference;
      reply[3] = 0;
      return (intptr_t)reply;
    default: return 0;
  }
}

static void* makeAudioObject(void* hostData) {
  GainAudio* audio = calloc(1, sizeof *audio);
  if (audio == NULL) return NULL;
  audio->record.magic = ZOL_AUDIO_RECORD_MAGIC;
  audio->record.version = 1;
  audio->record.hostData = hostData;
  audio->record.object = audio;
  audio->record.dispatcher = audioDispatcher;
  audio->record.processRoutine = process;
  audio->record.eventRoutine = onEvent;
  audio->processReference[0] = (intptr_t)process;
  return &audio->record;
}

/* ---- The exports -------------------------------------------------------------------------------- */

ZOL_EXPORT int32_t ZOL_CDECL getModuleProperties(int32_t index, ZolModuleProperties* properties) {
  if (properties == NULL) return 0;
  properties->sdkVersion = ZOL_SDK_VERSION;
  if (index != 0) return 0;
  properties->name = MODULE_NAME;
  properties->id = MODULE_NAME;
  properties->about = about;
  return 1;
}

ZOL_EXPORT void* ZOL_CDECL makeModule(int32_t index, int32_t type, ZolHostCallback callback, void* hostData) {
  if (index != 0) return NULL;
  if (type == ZOL_OBJECT_GUI) return makeGuiObject(callback, hostData);
  if (type == ZOL_OBJECT_AUDIO) return makeAudioObject(hostData);
  return NULL;
}
