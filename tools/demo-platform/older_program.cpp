// A program that only carries an older version note; the demo platform offers it, well signed, as a
// release that must not replace a newer one.
int main() {
  return 0;
}
