/* A library that loads but exports none of the entry points the program looks for. */
int FakeNothingHere(void) { return 0; }
