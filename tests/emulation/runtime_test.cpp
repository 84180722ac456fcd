// The host-side KERNEL32 and msvcrt, called the way the guest calls them: through the guest stack
// with their own conventions, so that a KERNEL32 function that failed to pop its arguments would
// end the call with a stack error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ansi_text.h"
#include "emulation_error.h"
#include "loaded_image.h"
#include "pe_builder.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;
using zol::testing::PeBuilder;

constexpr uint32_t infinite = 0xFFFFFFFF;

class RuntimeTest : public ::testing::Test {
protected:
  RuntimeTest() {
    PeBuilder module;
    module.exportFunction("answer", module.code({0xB8, 42, 0, 0, 0, 0xC3}));
    LoadOptions options;
    options.echoOutput = false;
    library = LoadedImage::load(zol::testing::writeTemporaryFile("runtime.dll", module.build()), options);
  }

  Machine& machine() { return library->machine(); }

  uint32_t call(const std::string& dll, const std::string& function, std::vector<uint32_t> arguments) {
    const auto address = library->runtime().resolve(dll, function);
    if (!address) throw std::logic_error(function + " is not provided");
    const auto convention = dll == "KERNEL32.dll" ? CallingConvention::Stdcall : CallingConvention::Cdecl;
    return machine().call(*address, arguments, function, convention);
  }
  uint32_t kernel32(const std::string& function, std::vector<uint32_t> arguments = {}) {
    return call("KERNEL32.dll", function, std::move(arguments));
  }
  uint32_t msvcrt(const std::string& function, std::vector<uint32_t> arguments = {}) {
    return call("msvcrt.dll", function, std::move(arguments));
  }
  uint32_t lastError() { return kernel32("GetLastError"); }

  // Guest memory holding bytes, a text or a wide text.
  uint32_t place(const void* bytes, size_t size) {
    const uint32_t address = library->hostMemory().allocate(static_cast<uint32_t>(size));
    machine().write(address, bytes, static_cast<uint32_t>(size));
    return address;
  }
  uint32_t text(const std::string& value) { return place(value.c_str(), value.size() + 1); }
  uint32_t wideText(const std::u16string& value) { return place(value.c_str(), 2 * (value.size() + 1)); }
  uint32_t buffer(size_t size) { return library->hostMemory().allocateZeroed(1, static_cast<uint32_t>(size)); }
  std::string bytesAt(uint32_t address, uint32_t size) {
    return std::string(reinterpret_cast<const char*>(machine().readable(address, size)), size);
  }

  std::unique_ptr<LoadedImage> library;
};

// Texts with characters that code page 1252 shows (its 0x80 to 0x9F range included), ones it
// cannot show, surrogate pairs and a lone surrogate.
const std::u16string wideTexts[] = {
    u"plain text, 123",       u"caf\u00E9 \u20AC \u017E \u0178 \u2122 \u00FF",
    u"\u0100\u4E2D\u0416",    u"a\U0001F600b",
    u"lone \xD800 surrogate", u"\x0081\x008D\x008F\x0090\x009D",
};

TEST_F(RuntimeTest, WideCharToMultiByteWritesWhatTheProjectsOwnCodePageLayerWrites) {
  for (const std::u16string& wide : wideTexts) {
    const std::string expected = wideToAnsi(wide);
    const uint32_t source = wideText(wide);
    const auto length = static_cast<uint32_t>(wide.size());
    EXPECT_EQ(kernel32("WideCharToMultiByte", {0, 0, source, length, 0, 0, 0, 0}), expected.size());
    const uint32_t out = buffer(expected.size() + 8);
    ASSERT_EQ(kernel32("WideCharToMultiByte", {0, 0, source, length, out, length + 8, 0, 0}), expected.size());
    EXPECT_EQ(bytesAt(out, static_cast<uint32_t>(expected.size())), expected);
    // Length -1: up to and with the terminator.
    ASSERT_EQ(kernel32("WideCharToMultiByte", {1252, 0, source, infinite, out, length + 8, 0, 0}), expected.size() + 1);
    EXPECT_EQ(bytesAt(out, static_cast<uint32_t>(expected.size() + 1)), expected + '\0');
  }
}

TEST_F(RuntimeTest, WideCharToMultiByteFailuresAndTheDefaultCharacter) {
  const uint32_t source = wideText(u"ab\u4E2Dc");
  const uint32_t out = buffer(16);
  EXPECT_EQ(kernel32("WideCharToMultiByte", {0, 0, source, 4, out, 3, 0, 0}), 0u);
  EXPECT_EQ(lastError(), 122u);  // the buffer is too small
  EXPECT_EQ(kernel32("WideCharToMultiByte", {65001, 0, source, 4, out, 16, 0, 0}), 0u);
  EXPECT_EQ(lastError(), 87u);  // a code page other than the ANSI one
  EXPECT_EQ(kernel32("WideCharToMultiByte", {0, 0x80, source, 4, out, 16, 0, 0}), 0u);
  EXPECT_EQ(lastError(), 1004u);  // flags it does not know

  const uint32_t defaultCharacter = text("#");
  const uint32_t usedDefault = buffer(4);
  EXPECT_EQ(kernel32("WideCharToMultiByte", {0, 0, source, 4, out, 16, defaultCharacter, usedDefault}), 4u);
  EXPECT_EQ(bytesAt(out, 4), "ab#c");
  EXPECT_EQ(machine().readWord(usedDefault), 1u);
  const uint32_t plain = wideText(u"a?b");
  EXPECT_EQ(kernel32("WideCharToMultiByte", {0, 0, plain, 3, out, 16, 0, usedDefault}), 3u);
  EXPECT_EQ(machine().readWord(usedDefault), 0u);  // a question mark of its own is no replacement
}

TEST_F(RuntimeTest, MultiByteToWideCharReadsEveryByteAsTheProjectsOwnCodePageLayerDoes) {
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  const std::u16string expected = ansiToWide(everyByte);
  const uint32_t source = text(everyByte);
  EXPECT_EQ(kernel32("MultiByteToWideChar", {0, 0, source, infinite, 0, 0}), 256u);
  const uint32_t out = buffer(2 * 256);
  ASSERT_EQ(kernel32("MultiByteToWideChar", {0, 0, source, 255, out, 256}), 255u);
  EXPECT_EQ(machine().readWideText(out), expected);
  EXPECT_EQ(kernel32("MultiByteToWideChar", {0, 0, source, 255, out, 10}), 0u);
  EXPECT_EQ(lastError(), 122u);
}

TEST_F(RuntimeTest, StringAndMemoryFunctions) {
  const uint32_t hello = text("hello");
  const uint32_t help = text("help");
  const uint32_t high = text("\xE9");  // compared as unsigned characters
  EXPECT_EQ(msvcrt("strlen", {hello}), 5u);
  EXPECT_EQ(msvcrt("strlen", {text("")}), 0u);
  EXPECT_EQ(msvcrt("strcmp", {hello, text("hello")}), 0u);
  EXPECT_EQ(msvcrt("strcmp", {hello, help}), static_cast<uint32_t>(-1));
  EXPECT_EQ(msvcrt("strcmp", {high, hello}), 1u);
  EXPECT_EQ(msvcrt("strncmp", {hello, help, 3}), 0u);
  EXPECT_EQ(msvcrt("strncmp", {hello, help, 4}), static_cast<uint32_t>(-1));
  EXPECT_EQ(msvcrt("memcmp", {hello, help, 3}), 0u);
  EXPECT_EQ(msvcrt("memcmp", {help, hello, 4}), 1u);
  EXPECT_EQ(msvcrt("memchr", {hello, 'l', 5}), hello + 2);
  EXPECT_EQ(msvcrt("memchr", {hello, 'z', 5}), 0u);
  const uint32_t bytes = text("0123456789");
  EXPECT_EQ(msvcrt("memmove", {bytes + 2, bytes, 5}), bytes + 2);
  EXPECT_EQ(machine().readText(bytes), "0101234789");
  EXPECT_EQ(msvcrt("memcpy", {bytes, bytes + 1, 4}), bytes);  // overlapping, as the Windows runtime allows
  EXPECT_EQ(machine().readText(bytes), "1012234789");
  EXPECT_EQ(msvcrt("memset", {bytes + 8, 0x2D, 2}), bytes + 8);
  EXPECT_EQ(machine().readText(bytes), "10122347--");
  // Reading beyond mapped memory ends the call, as an access violation would.
  EXPECT_THROW(msvcrt("strlen", {0x50000000}), GuestFault);
  EXPECT_THROW(msvcrt("memset", {library->base(), 0, 4}), GuestFault);  // the read-only headers
}

TEST_F(RuntimeTest, VfprintfFormatsTheGuestsArgumentsAndWritesToTheStream) {
  const uint32_t stderrStream = *library->runtime().resolve("msvcrt.dll", "_iob") + 2 * 32;
  const uint32_t world = text("world");
  const double half = 2.5;
  uint32_t halfWords[2];
  std::memcpy(halfWords, &half, 8);
  const uint32_t arguments[] = {
      static_cast<uint32_t>(-42), halfWords[0], halfWords[1], world, 0xBEEF, 5, 0, 'Z', world, 0x1234};
  const uint32_t list = place(arguments, sizeof(arguments));
  const uint32_t format = text("%d|%5.2f|%s|%x|%I64d|%c|%%|%-7s|%p|%q\n");
  EXPECT_EQ(msvcrt("vfprintf", {stderrStream, format, list}), 47u);
  EXPECT_EQ(library->runtime().output(), "-42| 2.50|world|beef|5|Z|%|world  |00001234|%q\n");
  EXPECT_EQ(msvcrt("fwrite", {text("abcdef"), 2, 2, stderrStream}), 2u);
  EXPECT_THAT(library->runtime().output(), ::testing::EndsWith("\nabcd"));
  EXPECT_EQ(msvcrt("fwrite", {text("abc"), 1, 3, *library->runtime().resolve("msvcrt.dll", "_iob")}), 0u);  // stdin
  EXPECT_THROW(msvcrt("vfprintf", {stderrStream, text("%n"), list}), GuestFault);
}

// A text whose bytes end the page before unmapped memory, with no NUL: what the host's snprintf
// may read of it and the emulated one must too.
struct Unterminated {
  const char* bytes;
};

// The printf family of the emulated runtime against the host's own snprintf: the same format and
// the same values, once in the guest's va_list through vfprintf, once straight to the host.
class PrintfTest : public RuntimeTest {
protected:
  template <typename... Values>
  void expectLikeHost(const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, hostValue(values)...);
    ASSERT_GE(length, 0) << format;
    std::string expected(static_cast<size_t>(length), '\0');
    std::snprintf(expected.data(), expected.size() + 1, format, hostValue(values)...);

    std::vector<uint32_t> words;
    (guestWords(words, values), ...);
    const uint32_t list = words.empty() ? buffer(4) : place(words.data(), 4 * words.size());
    const size_t before = library->runtime().output().size();
    EXPECT_EQ(msvcrt("vfprintf", {stderrStream(), text(format), list}), expected.size()) << format;
    EXPECT_EQ(library->runtime().output().substr(before), expected) << format;
  }

  uint32_t stderrStream() { return *library->runtime().resolve("msvcrt.dll", "_iob") + 2 * 32; }

private:
  template <typename Value>
  static Value hostValue(Value value) {
    return value;
  }
  static const char* hostValue(Unterminated value) { return value.bytes; }

  void guestWords(std::vector<uint32_t>& words, int32_t value) { words.push_back(static_cast<uint32_t>(value)); }
  void guestWords(std::vector<uint32_t>& words, uint32_t value) { words.push_back(value); }
  void guestWords(std::vector<uint32_t>& words, long long value) { wide(words, static_cast<uint64_t>(value)); }
  void guestWords(std::vector<uint32_t>& words, unsigned long long value) { wide(words, value); }
  void guestWords(std::vector<uint32_t>& words, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    wide(words, bits);
  }
  void guestWords(std::vector<uint32_t>& words, const char* value) { words.push_back(text(value)); }
  void guestWords(std::vector<uint32_t>& words, Unterminated value) {
    // At the end of a page of its own, with nothing mapped after it: a read past it faults.
    const uint32_t page = machine().findFree(2 * Machine::pageSize, 0x70000000, 0x7F000000, Machine::pageSize);
    machine().map(page, Machine::pageSize, ProtectionRead | ProtectionWrite);
    const auto size = static_cast<uint32_t>(std::strlen(value.bytes));
    machine().write(page + Machine::pageSize - size, value.bytes, size);
    words.push_back(page + Machine::pageSize - size);
  }
  static void wide(std::vector<uint32_t>& words, uint64_t value) {
    words.push_back(static_cast<uint32_t>(value));
    words.push_back(static_cast<uint32_t>(value >> 32));
  }
};

TEST_F(PrintfTest, FormatsAsTheHostsOwnSnprintf) {
  expectLikeHost("%d|%i|%5d|%-5d|%05d|%+d|% d|%.3d", 42, -42, 42, 42, 42, 42, 42, 7);
  expectLikeHost("%u %o %x %X %#x %#o %.0d|", 3000000000u, 8u, 255u, 255u, 255u, 8u, 0);
  expectLikeHost("%hd %hhd %hu %hhu", 70000, 300, 70000u, 300u);
  expectLikeHost("%lld %llu %llx %20lld", -5000000000LL, 5000000000ULL, 0x123456789ULL, 42LL);
  expectLikeHost("%f %.2f %10.3e %-10g| %G %a %.0f %#.0f", 3.14159, 2.5, 12345.678, 0.0001, 1e20, 1.0, 2.5, 2.5);
  expectLikeHost("%s|%10s|%-10s|%.3s|%10.2s|%.0s|", "text", "right", "left", "abcdef", "abcdef", "gone");
  expectLikeHost("%c|%5c|%-3c|", 'x', 'y', 'z');
  // A precision bounds what is read: an array without a NUL is fine when the precision ends in it.
  expectLikeHost("[%.3s] [%-6.3s] [%.5s]", Unterminated{"abc"}, Unterminated{"xyz"}, "ab");
  // A negative width from the arguments is the '-' flag; a negative precision is none at all.
  expectLikeHost("%*d|%-*d|%*d|%*s|", 6, 42, 6, 42, -6, 42, -4, "ab");
  expectLikeHost("%.*d|%.*f|%.*s|%.*s", 5, 42, -1, 2.5, -3, "whole", 2, "cut");
  // The character 0 is one NUL byte of the text.
  expectLikeHost("a%cb%c", 0, 'z');
}

TEST_F(PrintfTest, ATextTooLongToMakeIsNotWrittenAndTheCallAnswersMinusOne) {
  for (const char* format : {"%999999999d", "%.999999999f", "%*d"}) {
    const uint32_t arguments[] = {999999999, 0, 0};
    const size_t before = library->runtime().output().size();
    EXPECT_EQ(msvcrt("vfprintf", {stderrStream(), text(format), place(arguments, sizeof(arguments))}), 0xFFFFFFFFu)
        << format;
    EXPECT_EQ(library->runtime().output().size(), before) << format;
  }
  // A huge precision only bounds the read: the text is as long as its bytes.
  expectLikeHost("%.999999999s|", "short");
}

TEST_F(RuntimeTest, MallocCallocAndReallocAnswerNullWithEnomemWhenTheHostCannotGrowTheHeap) {
  const uint32_t block = msvcrt("malloc", {16});
  ASSERT_NE(block, 0u);
  machine().writeWord(block, 0x600D);
  // A page in the way of the heap's growth stands for memory that the host cannot give.
  machine().map(LoadedImage::heapBase + 0x100000, Machine::pageSize, ProtectionRead);
  const uint32_t errnoAddress = msvcrt("_errno");
  const std::pair<const char*, std::vector<uint32_t>> requests[] = {
      {"malloc", {0x200000}}, {"calloc", {0x200, 0x1000}}, {"realloc", {block, 0x200000}}};
  for (const auto& [function, arguments] : requests) {
    machine().writeWord(errnoAddress, 0);
    EXPECT_EQ(msvcrt(function, arguments), 0u) << function;
    EXPECT_EQ(machine().readWord(errnoAddress), 12u) << function;  // ENOMEM
  }
  EXPECT_EQ(machine().readWord(block), 0x600Du);
  EXPECT_EQ(library->heap().liveBlocks(), 1u);
}

TEST_F(RuntimeTest, AbortEndsTheCallAndShowsWhatTheModuleWroteBefore) {
  const uint32_t stderrStream = *library->runtime().resolve("msvcrt.dll", "_iob") + 2 * 32;
  msvcrt("fwrite", {text("Mingw-w64 runtime failure:\n"), 1, 27, stderrStream});
  try {
    msvcrt("abort");
    FAIL() << "abort returned";
  } catch (const GuestFault& fault) {
    EXPECT_THAT(fault.what(), HasSubstr("abort: the module called abort after writing "
                                        "\"Mingw-w64 runtime failure:\""));
  }
  try {
    msvcrt("_amsg_exit", {28});
    FAIL() << "_amsg_exit returned";
  } catch (const GuestFault& fault) {
    EXPECT_THAT(fault.what(), HasSubstr("runtime error R6028"));
  }
}

TEST_F(RuntimeTest, MallocFailureSetsErrnoAndInittermCallsEveryEntry) {
  library->heap().failAllocation(library->heap().allocationCount() + 1);
  EXPECT_EQ(msvcrt("malloc", {16}), 0u);
  EXPECT_EQ(machine().readWord(msvcrt("_errno")), 12u);
  const uint32_t block = msvcrt("calloc", {4, 4});
  EXPECT_NE(block, 0u);
  EXPECT_EQ(library->heap().liveBlocks(), 1u);
  msvcrt("free", {block});

  std::vector<int> called;
  const uint32_t first = machine().addHostFunction("first", CallingConvention::Cdecl, 0, [&](HostCall&) {
    called.push_back(1);
    return 0u;
  });
  const uint32_t second = machine().addHostFunction("second", CallingConvention::Cdecl, 0, [&](HostCall&) {
    called.push_back(2);
    return 0u;
  });
  const uint32_t table[] = {first, 0, second, first};
  const uint32_t begin = place(table, sizeof(table));
  msvcrt("_initterm", {begin, begin + static_cast<uint32_t>(sizeof(table))});
  EXPECT_EQ(called, (std::vector<int>{1, 2, 1}));
}

TEST_F(RuntimeTest, ThreadLocalStorageSlots) {
  const uint32_t first = kernel32("TlsAlloc");
  const uint32_t second = kernel32("TlsAlloc");
  EXPECT_NE(first, second);
  EXPECT_EQ(kernel32("TlsSetValue", {first, 0xCAFE}), 1u);
  kernel32("SetLastError", {99});
  EXPECT_EQ(kernel32("TlsGetValue", {first}), 0xCAFEu);
  EXPECT_EQ(lastError(), 0u);
  EXPECT_EQ(kernel32("TlsGetValue", {second}), 0u);
  EXPECT_EQ(kernel32("TlsFree", {first}), 1u);
  EXPECT_EQ(kernel32("TlsFree", {first}), 0u);
  EXPECT_EQ(kernel32("TlsAlloc"), first);  // freed slots are handed out again, cleared
  EXPECT_EQ(kernel32("TlsGetValue", {first}), 0u);
  EXPECT_EQ(kernel32("TlsGetValue", {5000}), 0u);
  EXPECT_EQ(lastError(), 87u);
}

TEST_F(RuntimeTest, SemaphoresCountAndAWaitThatCouldNeverEndIsAFault) {
  const uint32_t semaphore = kernel32("CreateSemaphoreW", {0, 1, 2, 0});
  ASSERT_NE(semaphore, 0u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {semaphore, 0}), 0u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {semaphore, 100}), 0x102u);  // timed out
  const uint32_t previous = buffer(4);
  EXPECT_EQ(kernel32("ReleaseSemaphore", {semaphore, 2, previous}), 1u);
  EXPECT_EQ(machine().readWord(previous), 0u);
  EXPECT_EQ(kernel32("ReleaseSemaphore", {semaphore, 1, 0}), 0u);
  EXPECT_EQ(lastError(), 298u);  // above its maximum
  EXPECT_EQ(kernel32("WaitForSingleObject", {semaphore, infinite}), 0u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {semaphore, infinite}), 0u);
  try {
    kernel32("WaitForSingleObject", {semaphore, infinite});
    FAIL() << "the wait returned";
  } catch (const GuestFault& fault) {
    EXPECT_THAT(fault.what(), HasSubstr("WaitForSingleObject: waits for ever on a semaphore"));
  }
  EXPECT_EQ(kernel32("CloseHandle", {semaphore}), 1u);
  EXPECT_EQ(kernel32("CloseHandle", {semaphore}), 0u);
  EXPECT_EQ(lastError(), 6u);
  EXPECT_EQ(kernel32("WaitForSingleObject", {semaphore, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(kernel32("CreateSemaphoreW", {0, 3, 2, 0}), 0u);
  EXPECT_THROW(kernel32("Sleep", {infinite}), GuestFault);
  EXPECT_EQ(kernel32("Sleep", {10}), 0u);
}

TEST_F(RuntimeTest, CriticalSectionsKeepOwnerAndRecursion) {
  const uint32_t section = buffer(24);
  kernel32("InitializeCriticalSection", {section});
  EXPECT_EQ(machine().readWord(section + 4), 0xFFFFFFFFu);
  kernel32("EnterCriticalSection", {section});
  kernel32("EnterCriticalSection", {section});
  EXPECT_EQ(machine().readWord(section + 8), 2u);
  EXPECT_EQ(machine().readWord(section + 12), kernel32("GetCurrentThreadId"));
  kernel32("LeaveCriticalSection", {section});
  kernel32("LeaveCriticalSection", {section});
  EXPECT_EQ(machine().readWord(section + 8), 0u);
  EXPECT_EQ(machine().readWord(section + 12), 0u);
  kernel32("DeleteCriticalSection", {section});
}

TEST_F(RuntimeTest, VirtualQueryAndVirtualProtectSeeTheModulesSections) {
  const uint32_t code = library->base() + PeBuilder::textStart;
  const uint32_t info = buffer(28);
  EXPECT_EQ(kernel32("VirtualQuery", {code + 10, info, 28}), 28u);
  EXPECT_EQ(machine().readWord(info), code);                 // base address
  EXPECT_EQ(machine().readWord(info + 4), library->base());  // allocation base
  EXPECT_EQ(machine().readWord(info + 12), 0x1000u);         // region size
  EXPECT_EQ(machine().readWord(info + 16), 0x1000u);         // committed
  EXPECT_EQ(machine().readWord(info + 20), 0x20u);           // execute and read
  EXPECT_EQ(machine().readWord(info + 24), 0x1000000u);      // an image
  EXPECT_EQ(kernel32("VirtualQuery", {0x50000000, info, 28}), 28u);
  EXPECT_EQ(machine().readWord(info + 16), 0x10000u);  // free
  EXPECT_EQ(kernel32("VirtualQuery", {code, info, 8}), 0u);

  const uint32_t previous = buffer(4);
  EXPECT_EQ(kernel32("VirtualProtect", {code + 16, 4, 0x40, previous}), 1u);
  EXPECT_EQ(machine().readWord(previous), 0x20u);
  EXPECT_EQ(machine().protectionAt(code), ProtectionRead | ProtectionWrite | ProtectionExecute);
  EXPECT_EQ(kernel32("VirtualProtect", {code, 0x1000, 0x20, previous}), 1u);
  EXPECT_EQ(machine().readWord(previous), 0x40u);
  EXPECT_EQ(machine().protectionAt(code), ProtectionRead | ProtectionExecute);
  EXPECT_EQ(kernel32("VirtualProtect", {0x50000000, 4, 0x04, previous}), 0u);
  EXPECT_EQ(lastError(), 487u);
}

TEST_F(RuntimeTest, ModulesAndProceduresByName) {
  const uint32_t base = library->base();
  EXPECT_EQ(kernel32("GetModuleHandleA", {text("runtime.dll")}), base);
  EXPECT_EQ(kernel32("GetModuleHandleA", {text("C:\\modules\\RUNTIME.DLL")}), base);
  EXPECT_EQ(kernel32("GetModuleHandleA", {0}), base);
  const uint32_t kernel = kernel32("GetModuleHandleA", {text("kernel32")});
  EXPECT_EQ(kernel, GuestRuntime::kernel32Handle);
  EXPECT_EQ(kernel32("GetModuleHandleA", {text("libgcc_s_dw2-1.dll")}), 0u);
  EXPECT_EQ(lastError(), 126u);
  EXPECT_EQ(kernel32("LoadLibraryA", {text("libgcc_s_dw2-1.dll")}), 0u);
  EXPECT_EQ(kernel32("LoadLibraryA", {text("msvcrt.dll")}), GuestRuntime::msvcrtHandle);
  EXPECT_EQ(kernel32("GetProcAddress", {base, text("answer")}), *library->exportAddress("answer"));
  EXPECT_EQ(kernel32("GetProcAddress", {base, 1}), *library->exportAddress("answer"));  // by ordinal
  EXPECT_EQ(kernel32("GetProcAddress", {kernel, text("GetLastError")}),
            *library->runtime().resolve("KERNEL32.dll", "GetLastError"));
  EXPECT_EQ(kernel32("GetProcAddress", {kernel, text("CreateFileA")}), 0u);
  EXPECT_EQ(lastError(), 127u);
  EXPECT_EQ(kernel32("FreeLibrary", {kernel}), 1u);
  EXPECT_EQ(kernel32("FreeLibrary", {0x1234}), 0u);
}

}  // namespace
}  // namespace zol::emulation
