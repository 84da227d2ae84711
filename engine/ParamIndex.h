// Table positions by name, for the engine that reads them and the code that writes whole value sets
// (presets, templates, rolls).
// They mirror the parameter table's order; the DIP and step positions come from the table's own
// helpers (dipOnIndex, dipDepthIndex, dipSourceIndex, stepIndex).
#pragma once

#include "engine/ZembParams.h"

namespace vimo::zemb::param
{
constexpr int vimoMode = 0, vimoFocus = 1, vimoLength = 2, vimoSpeed = 3, vimoPitch = 4, vimoSize = 5,
              vimoBlur = 6, vimoDensity = 7, vimoRegen = 8, vimoMix = 9, vimoCapture = 10, vimoReverse = 11;
constexpr int colorType = 12, colorA = 13, colorB = 14, colorMix = 15;
constexpr int motionType = 16, motionA = 17, motionB = 18, motionMix = 19;
constexpr int ageWow = 20, ageFlutter = 21, ageSaturate = 22, ageLoss = 23, ageDropout = 24;
constexpr int echoLevel = 25, echoDiv = 26, echoFeedback = 27, echoTone = 28, echoWow = 29, echoPingPong = 30;
constexpr int spaceLevel = 31, spaceSize = 32, spaceDecay = 33, spaceDamp = 34, spacePre = 35,
              spaceFreeze = 36;
constexpr int wetMix = 37, outputGain = 38, bypass = 39;
constexpr int rampShape = 40, rampRate = 41;
constexpr int seqRate = 74, seqLength = 75, seqGlide = 76, seqGate = 77;
constexpr int loopFade = 159, loopSpeed = 160, loopReverse = 161, loopPlace = 162, loopSync = 163,
              loopBars = 164, loopPitch = 165;
constexpr int filterType = 172, filterCutoff = 173, filterReso = 174, filterDrive = 175, filterEnv = 176;
constexpr int envAttack = 177, envDecay = 178, envSustain = 179, envRelease = 180, envTrigger = 181,
              envThreshold = 182;
constexpr int vimoOn = 183, filterOn = 184, colorOn = 185, motionOn = 186, ageOn = 187, echoOn = 188, spaceOn = 189,
              rampOn = 190, stepsOn = 191, envOn = 192;
constexpr int echoType = 193, spaceType = 194, moverClock = 195, envToFilter = 196;
} // namespace vimo::zemb::param
