/* Loaded into a program with LD_PRELOAD: writes the monotonic time (ns) of every
   SDL_GL_SwapWindow call, once the frame has been handed over, one line each, to the
   file that VESK_SWAP_TIMES names. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapWindow)(void*);

void SDL_GL_SwapWindow(void* window) {
  static SwapWindow real;
  static FILE* out;
  if (!real) {
    real = (SwapWindow)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    const char* path = getenv("VESK_SWAP_TIMES");
    out = path ? fopen(path, "w") : NULL;
  }
  real(window);
  if (out) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    /* Unbuffered in effect: the program may end with _Exit at any moment. */
    fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(out);
  }
}
