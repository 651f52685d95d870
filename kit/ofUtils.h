#pragma once
// Text, time, chance and the data folder.

#include <string>
#include <vector>

// --- data folder ---------------------------------------------------------
// The data folder is "data/" beside the executable unless a caller (a test)
// points it elsewhere. The answer is always absolute (the root is kept
// absolute), so makeAbsolute is accepted and ignored.
std::string ofToDataPath(const std::string& path, bool makeAbsolute = false);
void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();

// --- text ----------------------------------------------------------------
// Splits at every occurrence of the whole delimiter. An empty text gives one
// empty field (unless ignoreEmpty); trim strips blanks around each field.
std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter,
                                       bool ignoreEmpty = false, bool trim = false);
// Leading blanks are skipped and the leading number is read; no number reads 0.
int ofToInt(const std::string& text);
float ofToFloat(const std::string& text);
// "true"/"false" in any letter case; otherwise a leading number, 1 being true.
bool ofToBool(const std::string& text);
std::string ofToString(int value);
std::string ofToString(unsigned value);
std::string ofToString(long value);
std::string ofToString(unsigned long value);
std::string ofToString(float value);
std::string ofToString(double value);
std::string ofToString(bool value);
std::string ofToString(const std::string& value);
bool ofIsStringInString(const std::string& haystack, const std::string& needle);

// --- time ----------------------------------------------------------------
// Milliseconds since the program started, on the kit's clock.
int ofGetElapsedTimeMillis();
// Blocks for the given milliseconds; on the manual clock it advances it instead.
void ofSleepMillis(int millis);

// Test seam: a clock that moves only when told to.
void ofUseManualClock(int startMillis = 0);
void ofUseRealClock();
bool ofIsManualClock();
void ofSetClockMillis(int millis);
void ofAdvanceClockMillis(int millis);

// --- chance --------------------------------------------------------------
// Uniform float in [0, max) and [min, max).
float ofRandom(float max);
float ofRandom(float min, float max);
void ofSeedRandom(unsigned seed);

// --- the desktop ---------------------------------------------------------
// Opens an http or https address in the desktop's browser; anything else is
// refused with a console line.
void ofLaunchBrowser(const std::string& url);
