/*
 * Tests the text-deciphering animation. Text::set splits a string into cells, one per character,
 * each with a start time and a run of glyphs drawn from a juce::Random seeded by the start time
 * and the text's hash. Text::shown then reads the glyph each cell shows at a given time. Each
 * glyph holds for 95 ms, so three marks, two digits, two optional katakana signs and then the real
 * character put a letter down 665 ms after its cell starts, or 475 ms after it without the signs.
 * The tests also cover the process-wide switch, the kana typeface and the LookAndFeel fonts that
 * must draw every sign.
 */
#include "ui/look/Descifre.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace descifre = vimo::descifre;
using descifre::Text;

namespace
{
    // Sets the process-wide switch for one test and puts it back afterwards.
    struct SwitchSetting
    {
        // The constructor saves the switch's value before writing, so the destructor restores it
        // even when an expectation in the scope fails, and later tests see the setting they
        // expect.
        explicit SwitchSetting (bool on) : before (descifre::enabled()) { descifre::enabled() = on; }
        ~SwitchSetting() { descifre::enabled() = before; }
        bool before;
    };

    bool isMark (juce::juce_wchar c)  { return descifre::marks().containsChar (c); }
    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    // Builds the string from UTF-8 bytes, so an accented letter becomes one character rather than
    // one per byte.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // The character cell j shows at time t, read from the whole shown text.
    juce::juce_wchar shownAt (const Text& text, int j, double t) { return text.shown (t)[j]; }
}

TEST (Descifre, GlyphTablesHoldTheSymbolsAndDigits)
{
    EXPECT_EQ (descifre::marks(), utf8 ("\xc3\x98\xc2\xb7:/+\xc3\x97=#%\xc2\xb0*<>"));
    // The count has to stay at 13, because the timing test below draws mark indices with nextInt
    // (13).
    EXPECT_EQ (descifre::marks().length(), 13);
    EXPECT_EQ (descifre::digits(), "0123456789");
    // The switch starts on, so every test that does not use SwitchSetting runs with the animation
    // enabled.
    EXPECT_TRUE (descifre::enabled());
}

TEST (Descifre, LettersGetTheirKatakanaSignAndNothingElseGetsOne)
{
    // Each case pairs an input with the sign kanaSign must return, where 0 means no sign. The
    // inputs after the letters cover digits, blanks, punctuation, a sign itself and a code point
    // above 0xFFFF.
    const struct { juce::juce_wchar in; juce::juce_wchar sign; } cases[] = {
        { 'A', 0x30A2 }, { 'a', 0x30A2 }, { 0xC1, 0x30A2 },               // A, a, Á: ア
        { 'G', 0x30B8 }, { 'J', 0x30B8 },                                   // both ジ
        { 'N', 0x30F3 }, { 0xD1, 0x30CB },                                  // N ン, Ñ ニ
        { 'O', 0x30AA }, { 0xD3, 0x30AA }, { 0xD8, 0x30AA },               // O, Ó, Ø: オ
        { 'V', 0x30F4 }, { 'z', 0x30BC }, { 0xDA, 0x30A6 }, { 0xCD, 0x30A4 }, { 0xC9, 0x30A8 },
        // Only ASCII letters are upper-cased: lower-case accented letters stay without a sign.
        { 0xE1, 0 }, { 0xF1, 0 }, { 0xF8, 0 },
        { '0', 0 }, { '7', 0 }, { '9', 0 }, { ' ', 0 }, { '-', 0 }, { 0xD7, 0 }, { 0x30A2, 0 }, { 0x1F600, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (descifre::kanaSign (c.in), c.sign) << "character " << (int) c.in;
}

TEST (Descifre, FollowsJuceRandomFromTheTextAndStartTime)
{
    // The generator is juce::Random's, seeded with truncate(7 * now) XOR the text's hash.
    const double now = 1000.0;
    // The arithmetic gives 65 × 101 + 66 = 6631. XOR with truncate(7 × 1000) = 7000 gives the seed
    // 703.
    const juce::int64 hash = 'A' * 101 + 'B';
    juce::Random random ((juce::int64) (7.0 * now) ^ hash);

    Text text;
    text.set ("AB", now, true);
    ASSERT_EQ (text.getCells().size(), 2u);

    const juce::juce_wchar signs[] = { 0x30A2, 0x30D3 };
    // These draws copy the order Text::set uses: for each cell in turn, the start delay first,
    // then three marks, then two digits. Any reordering in set shifts every later value.
    for (int j = 0; j < 2; ++j)
    {
        const auto& cell = text.getCells()[(size_t) j];
        // Cell j starts 120 ms after set, plus j steps of 55 ms for a two-letter text, plus a
        // random delay under 160 ms.
        EXPECT_DOUBLE_EQ (cell.start, now + 120.0 + j * 55.0 + random.nextDouble() * 160.0);

        juce::Array<juce::juce_wchar> expected;
        for (int i = 0; i < 3; ++i)
            expected.add (descifre::marks()[random.nextInt (13)]);
        for (int i = 0; i < 2; ++i)
            expected.add (descifre::digits()[random.nextInt (10)]);
        // The run ends with the sign twice and then the letter itself. 'A' and 'B' each have their
        // own sign.
        expected.add (signs[j], signs[j], "AB"[j]);

        EXPECT_EQ (cell.character, (juce::juce_wchar) "AB"[j]);
        EXPECT_EQ (cell.glyphs, expected) << "cell " << j;
    }

    // With seven glyphs at 95 ms each, the animation ends 665 ms after the latest start. The
    // random delays decide which cell that is.
    EXPECT_DOUBLE_EQ (text.getEnd(), std::max (text.getCells()[0].start, text.getCells()[1].start) + 7 * 95.0);
}

TEST (Descifre, ReadsMarksFirstThenLandsLeftToRight)
{
    const double now = 5000.0;
    Text text;
    text.set ("AB", now, true);

    const auto& a = text.getCells()[0];
    const auto& b = text.getCells()[1];
    // Cell 0 starts in [now + 120, now + 280), that is 120 ms plus a delay in [0, 160). Cell 1
    // adds one 55 ms step, giving [now + 175, now + 335).
    EXPECT_GE (a.start, now + 120.0);
    EXPECT_LT (a.start, now + 280.0);
    EXPECT_GE (b.start, now + 175.0);
    EXPECT_LT (b.start, now + 335.0);

    // At the moment of set no cell has started, yet each cell already shows a mark rather than its
    // letter or nothing.
    const auto first = text.shown (now);
    ASSERT_EQ (first.length(), 2);
    EXPECT_TRUE (isMark (first[0]) && isMark (first[1])) << first;
    EXPECT_EQ (text.shown (text.getEnd()), "AB");
    // Past the end the real text stays, however late the time.
    EXPECT_EQ (text.shown (text.getEnd() + 1.0e6), "AB");

    // Twelve letters: the first has landed by 280 + 665 ms whatever the random delays, while the last
    // cannot have begun (it starts no earlier than 120 + 11 x 50 ms).
    Text title;
    title.set ("VIMOTAMBRELO", now, true);
    // At now + 945 the last cell, which starts no earlier than now + 670, is at most 275 ms in.
    // That is short of the 285 ms its three marks take, so it still shows a mark.
    const auto midWay = title.shown (now + 945.0);
    ASSERT_EQ (midWay.length(), 12);
    EXPECT_EQ (midWay[0], 'V');
    EXPECT_TRUE (isMark (midWay[11])) << midWay;
    EXPECT_NE (midWay, "VIMOTAMBRELO");
}

TEST (Descifre, StaggerStepDependsOnLength)
{
    const struct { const char* text; double step; } cases[] = {
        { "X", 55.0 }, { "XY", 55.0 }, { "ABCDEFGHIJKL", 50.0 }, { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 22.0 },
    };

    for (const auto& c : cases)
    {
        Text text;
        text.set (c.text, 0.0, true);
        for (size_t j = 0; j < text.getCells().size(); ++j)
        {
            // For every length, start − 120 − j × step must fall in [0, 160). For example, cell 3
            // of the 26-letter text must start between 186 and 346 ms.
            const double delay = text.getCells()[j].start - 120.0 - (double) j * c.step;
            EXPECT_GE (delay, 0.0) << c.text << " cell " << j;
            EXPECT_LT (delay, 160.0) << c.text << " cell " << j;
        }
    }
}

TEST (Descifre, LetterRunsMarksDigitsSignThenLands)
{
    Text text;
    text.set ("K", 200.0, true);
    const double start = text.getCells()[0].start;
    const juce::juce_wchar sign = 0x30B1; // ケ

    // The boundaries bracket each 95 ms slot: marks over [0, 285), digits up to 475 and the sign
    // up to 665. At −50 ms, before the cell starts, it already shows a mark.
    const struct { double after; int kind; } timeline[] = { // kind: 0 mark, 1 digit, 2 sign, 3 the letter
        { -50.0, 0 }, { 0.0, 0 }, { 284.0, 0 }, { 285.0, 1 }, { 474.0, 1 }, { 475.0, 2 }, { 664.0, 2 }, { 665.0, 3 },
    };

    for (const auto& step : timeline)
    {
        const auto c = shownAt (text, 0, start + step.after);
        switch (step.kind)
        {
            case 0:  EXPECT_TRUE (isMark (c)) << step.after; break;
            case 1:  EXPECT_TRUE (isDigit (c)) << step.after; break;
            case 2:  EXPECT_EQ (c, sign) << step.after; break;
            default: EXPECT_EQ (c, 'K') << step.after; break;
        }
    }
    // With a single cell, the end is exactly its start plus 665 ms.
    EXPECT_DOUBLE_EQ (text.getEnd(), start + 665.0);
}

TEST (Descifre, WithoutTheKanaFaceLettersLand190MsEarlier)
{
    Text withKana, without;
    withKana.set ("TAMBRELO", 3000.0, true);
    without.set ("TAMBRELO", 3000.0, false);

    ASSERT_EQ (withKana.getCells().size(), without.getCells().size());
    for (size_t j = 0; j < without.getCells().size(); ++j)
    {
        const auto& cell = without.getCells()[j];
        EXPECT_EQ (withKana.getCells()[j].glyphs.size(), 8);
        EXPECT_EQ (cell.glyphs.size(), 6);
        // Equal starts for every cell show that leaving the signs out uses no random draw, so all
        // later cells keep their timing.
        EXPECT_EQ (cell.start, withKana.getCells()[j].start);
        // Without signs the letter lands after five 95 ms glyphs, at start + 475.
        EXPECT_EQ (shownAt (without, (int) j, cell.start + 475.0), cell.character);
        for (auto g : cell.glyphs)
            EXPECT_LT (g, 0x3000) << "no katakana without the face";
    }
    // The two missing sign glyphs at 95 ms each account for 665 − 475 = 190.
    EXPECT_DOUBLE_EQ (withKana.getEnd() - without.getEnd(), 190.0);

    // The two-argument form puts the signs in exactly when the face could be made.
    Text automatic;
    automatic.set ("TAMBRELO", 3000.0);
    EXPECT_EQ (automatic.getCells()[0].glyphs.size(), descifre::kanaTypeface() != nullptr ? 8 : 6);
}

TEST (Descifre, DigitsGetNoSignAndBlanksAreThemselvesThroughout)
{
    Text digit;
    digit.set ("7", 100.0, true);
    const auto& glyphs = digit.getCells()[0].glyphs;
    // A digit gets three marks, two digits and then itself, with no sign.
    ASSERT_EQ (glyphs.size(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (isMark (glyphs[i]));
    EXPECT_TRUE (isDigit (glyphs[3]) && isDigit (glyphs[4]));
    EXPECT_EQ (glyphs[5], '7');

    Text spaced;
    spaced.set ("A B\tC", 100.0, true);
    // The samples run from 0 ms, before any cell starts, to 100 ms past the end. At every sample
    // the space at index 1 and the tab at index 3 show as themselves.
    for (double t = 0.0; t <= spaced.getEnd() + 100.0; t += 5.0)
    {
        EXPECT_EQ (shownAt (spaced, 1, t), ' ') << t;
        EXPECT_EQ (shownAt (spaced, 3, t), '\t') << t;
    }
}

TEST (Descifre, SameTextAndTimeGiveTheSameAnimationAndAnotherTimeAnother)
{
    Text one, two, later;
    one.set ("ECHO FB 72", 12345.5, true);
    two.set ("ECHO FB 72", 12345.5, true);
    // One second later changes the seed: truncate(7 × 12345.5) = 86418 against 86425. So some
    // sampled frame must differ, while the two texts set at the same time match frame for frame.
    later.set ("ECHO FB 72", 12346.5, true);

    bool differs = false;
    for (double t = 12345.5; t < one.getEnd() + 10.0; t += 7.0)
    {
        EXPECT_EQ (one.shown (t), two.shown (t)) << t;
        differs = differs || one.shown (t) != later.shown (t);
    }
    EXPECT_TRUE (differs);
}

TEST (Descifre, SwitchedOffOrEmptyShowsTheTextAtOnce)
{
    {
        SwitchSetting off (false);
        Text text;
        // With the switch off, set makes no cells and leaves the end at 0, and shown returns the
        // text at any time.
        text.set ("PRESET", 1000.0);
        EXPECT_TRUE (text.getCells().empty());
        EXPECT_EQ (text.getEnd(), 0.0);
        EXPECT_EQ (text.shown (1000.0), "PRESET");
    }

    Text empty;
    empty.set ({}, 1000.0);
    EXPECT_TRUE (empty.getCells().empty());
    EXPECT_EQ (empty.getEnd(), 0.0);
    for (double t : { 0.0, 1000.0, 1500.0 })
        EXPECT_EQ (empty.shown (t), juce::String());

    // A new text replaces a running animation, and an empty one stops it.
    Text text;
    text.set ("FIRST", 1000.0);
    // Setting again replaces the cells: there are six, one per letter of "SECOND", and none are
    // left from "FIRST".
    text.set ("SECOND", 1100.0);
    EXPECT_EQ (text.getCells().size(), 6u);
    EXPECT_EQ (text.shown (text.getEnd()), "SECOND");
    // The empty text shows nothing immediately, one millisecond later, even though "SECOND" would
    // still be deciphering then.
    text.set ({}, 1200.0);
    EXPECT_EQ (text.shown (1201.0), juce::String());
}

TEST (Descifre, AccentedAndNonLatinTextsDecipherCharacterByCharacter)
{
    Text text;
    text.set (utf8 ("\xc3\x81 \xc3\xb8"), 0.0, true); // "Á ø"
    ASSERT_EQ (text.getCells().size(), 3u);
    EXPECT_EQ (text.getCells()[0].glyphs.size(), 8);  // Á gets ア
    // Index 5 is the first sign, after three marks and two digits.
    EXPECT_EQ (text.getCells()[0].glyphs[5], (juce::juce_wchar) 0x30A2);
    EXPECT_EQ (text.getCells()[2].glyphs.size(), 6);  // lower-case ø gets none
    EXPECT_EQ (text.shown (text.getEnd()), utf8 ("\xc3\x81 \xc3\xb8"));
}

TEST (Descifre, KanaFaceLoadsFromTheEmbeddedDataAndDrawsEverySign)
{
    // The embedded font data must be more than a stub before a face is made from it.
    ASSERT_GT (descifre::kana::size, 1000);
    auto face = descifre::kanaTypeface();
    ASSERT_NE (face, nullptr);
    // Two calls returning the same pointer show that the face is cached, not rebuilt.
    EXPECT_EQ (face.get(), descifre::kanaTypeface().get()) << "made once";

    const auto letters = utf8 ("ABCDEFGHIJKLMNOPQRSTUVWXYZ\xc3\x81\xc3\x89\xc3\x8d\xc3\x93\xc3\x9a\xc3\x91\xc3\x98");
    for (auto p = letters.getCharPointer(); ! p.isEmpty();)
    {
        const auto letter = p.getAndAdvance();
        const auto sign = descifre::kanaSign (letter);
        ASSERT_NE (sign, 0) << "letter " << (int) letter;

        juce::Path outline;
        EXPECT_TRUE (face->getOutlineForGlyph ((int) sign, outline));
        EXPECT_FALSE (outline.isEmpty()) << "sign " << (int) sign;
        EXPECT_GT (face->getStringWidth (juce::String::charToString (sign)), 0.5f);
    }

    // What the face does not hold draws nothing (its placeholder glyph is empty).
    juce::Path latin;
    // The result of this call is ignored; only the outline it fills is checked.
    face->getOutlineForGlyph ('A', latin);
    EXPECT_TRUE (latin.isEmpty());
}

TEST (Descifre, EverySignADecipheringTextShowsIsSetInAFaceThatHoldsIt)
{
    // The look is built so its fonts exist. The string holds every mark, digit, letter and sign a
    // deciphering text can show.
    vimo::zemb::LookAndFeel look;
    juce::String shown = descifre::marks() + descifre::digits();
    const auto letters = utf8 ("ABCDEFGHIJKLMNOPQRSTUVWXYZ\xc3\x81\xc3\x89\xc3\x8d\xc3\x93\xc3\x9a\xc3\x91\xc3\x98");
    for (auto p = letters.getCharPointer(); ! p.isEmpty();)
    {
        const auto letter = p.getAndAdvance();
        shown << juce::String::charToString (letter) << juce::String::charToString (descifre::kanaSign (letter));
    }

    for (const auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        // currentSkin is process-wide, so it is set back to space once the loop ends.
        vimo::zemb::currentSkin() = skin;
        for (const auto& font : { vimo::zemb::LookAndFeel::font (14.0f), vimo::zemb::LookAndFeel::font (16.5f),
                                  vimo::zemb::LookAndFeel::heading (22.0f) })
        {
            // setLine lays the string out in the font. The glyph count must match the character
            // count, and an empty outline would mean the chosen face cannot draw that character.
            auto glyphs = descifre::setLine (shown, font);
            ASSERT_EQ (glyphs.getNumGlyphs(), shown.length());
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                juce::Path outline;
                glyphs.getGlyph (i).createPath (outline);
                EXPECT_FALSE (outline.isEmpty()) << "sign " << (int) shown[i] << " in " << font.getTypefaceName();
            }
        }
    }
    vimo::zemb::currentSkin() = vimo::zemb::Skin::space;
}
