#pragma once
// A point where a test may hold the program to kill it there: with VC_TEST_PAUSE set to
// "<point>:<file>", the thread that reaches that point makes the file and waits for good.
void TestPausePoint(const char* Point);
