// Parts of the static C++ runtime that every Windows deliverable would otherwise carry, replaced by
// the little that these modules need of them. Linked into each deliverable on Windows only.
//
// The runtime's default terminate handler prints the pending exception's demangled type name before
// aborting; that one message brings in the whole name demangler and a printf implementation, about
// 70 KiB of each .sem, for a console that a GUI host never shows. The standard library's helpers that
// throw on a bad argument (std::string's length and position checks, a failed allocation) build
// std::logic_error and friends with message strings, which brings in about 75 KiB of string and
// exception classes. No exception ever leaves a module: every entry catches everything and answers 0,
// so the kind of exception thrown inside makes no difference, and std::bad_alloc, which needs no
// message, stands in for all of them.
#include <bits/functexcept.h>

#include <cstdlib>
#include <new>

namespace __gnu_cxx {
void __verbose_terminate_handler();
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_exception() { throw std::bad_alloc(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_alloc(); }
void __throw_bad_cast() { throw std::bad_alloc(); }
void __throw_bad_typeid() { throw std::bad_alloc(); }
void __throw_logic_error(const char*) { throw std::bad_alloc(); }
void __throw_domain_error(const char*) { throw std::bad_alloc(); }
void __throw_invalid_argument(const char*) { throw std::bad_alloc(); }
void __throw_length_error(const char*) { throw std::bad_alloc(); }
void __throw_out_of_range(const char*) { throw std::bad_alloc(); }
void __throw_out_of_range_fmt(const char*, ...) { throw std::bad_alloc(); }
void __throw_runtime_error(const char*) { throw std::bad_alloc(); }
void __throw_range_error(const char*) { throw std::bad_alloc(); }
void __throw_overflow_error(const char*) { throw std::bad_alloc(); }
void __throw_underflow_error(const char*) { throw std::bad_alloc(); }
}  // namespace std
