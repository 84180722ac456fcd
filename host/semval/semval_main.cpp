// semval: validates .sem modules against what a module owes the host.
#include <cstdio>

int main() {
  std::fputs("semval: not ready yet\n", stderr);
  return 2;
}
