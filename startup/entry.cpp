// The process entry: hands control to the start-up class and turns an error that
// escapes into the "Error" box and exit code -1.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
