// A program that does nothing: the version tests give copies of it version
// blocks of their own.
int main() { return 0; }
