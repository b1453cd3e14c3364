// The test hooks of the stand-in bitbase library, reached through dlsym on
// the copy the engine loaded.
#pragma once
#include <dlfcn.h>

#include <string>

struct FakeEgbb {
  const char* (*path)() = nullptr;
  int (*cache)() = nullptr;
  int (*type)() = nullptr;
  int (*loads)() = nullptr;
  int (*probes)() = nullptr;
  const int* (*last)() = nullptr;
  void (*answer)(int) = nullptr;

  // The hooks of the library at folder + "egbbso.so", if it is loaded.
  bool attach(const std::string& folder) {
    void* h = dlopen((folder + "egbbso.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    path = reinterpret_cast<const char* (*)()>(dlsym(h, "fake_egbb_path"));
    cache = reinterpret_cast<int (*)()>(dlsym(h, "fake_egbb_cache"));
    type = reinterpret_cast<int (*)()>(dlsym(h, "fake_egbb_type"));
    loads = reinterpret_cast<int (*)()>(dlsym(h, "fake_egbb_loads"));
    probes = reinterpret_cast<int (*)()>(dlsym(h, "fake_egbb_probes"));
    last = reinterpret_cast<const int* (*)()>(dlsym(h, "fake_egbb_last"));
    answer = reinterpret_cast<void (*)(int)>(dlsym(h, "fake_egbb_answer"));
    dlclose(h);  // the engine's own reference keeps it loaded
    return path && probes && last && answer;
  }
};
