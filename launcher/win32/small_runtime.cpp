// Small stand-ins for parts of the C++ runtime that the static launcher image would otherwise
// carry for nothing. The launcher is built without exceptions: a failure it can report (a file,
// a stream, a big buffer that cannot be allocated) is a fault value, and what is left for the
// runtime are faults of the program itself, which end it.
//
// - The runtime's "throw a standard exception" helpers, which the standard library's inline code
//   calls for a string longer than memory or a position past the end, and its default terminate
//   handler: here they end the program. Raising would link the exception runtime (the unwinder,
//   the personality routine, type information) and the helpers' own formatting.
// - operator new and delete: the runtime's operator new raises std::bad_alloc, which links the
//   same runtime. The plain forms here end the program when memory is short; they serve the
//   small allocations of strings and handlers. The big buffers (window, trees, blocks) use the
//   non-throwing form and report a failure as the out-of-memory fault.
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void EndProgram() {
  std::abort();
}

void* Allocate(std::size_t size) noexcept {
  return std::malloc(size != 0 ? size : 1);
}

}  // namespace

namespace __gnu_cxx {

// Ends the program without naming the exception.
void __verbose_terminate_handler() {
  EndProgram();
}

}  // namespace __gnu_cxx

extern "C" void __cxa_pure_virtual() {
  EndProgram();
}

namespace std {

void __throw_bad_alloc() {
  EndProgram();
}
void __throw_bad_array_new_length() {
  EndProgram();
}
void __throw_length_error(const char*) {
  EndProgram();
}
void __throw_logic_error(const char*) {
  EndProgram();
}
void __throw_out_of_range(const char*) {
  EndProgram();
}
void __throw_out_of_range_fmt(const char*, ...) {
  EndProgram();
}
void __throw_invalid_argument(const char*) {
  EndProgram();
}
void __throw_bad_function_call() {
  EndProgram();
}

}  // namespace std

void* operator new(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) EndProgram();
  return p;
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
