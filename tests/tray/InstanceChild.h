// The other instance in the single-instance tests: this test program started
// again as `<program> --instance-child <role> <directory>`.
//   claim  claims the instance in directory and ends at once;
//   hold   claims it, prints the claim on a line of its own, and serves later
//          starts (printing "shown" for each) until it is killed.
// Exit status of claim: 0 ShownOther, 10 First, 11 OtherNotAnswering.
#pragma once

inline constexpr const char* kInstanceChildOption = "--instance-child";
constexpr int kChildWasFirst = 10;
constexpr int kChildNotAnswered = 11;

int RunInstanceChild(int argc, char** argv);
