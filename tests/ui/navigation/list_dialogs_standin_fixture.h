#pragma once
// A real main window whose services are the stand-in's fixtures, with speech recorded through the
// bridges' recording mode.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/frame_fixture.h"
#include "speech/speech_engines.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"

class StandinFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        speechRecord = program.path() + "/speech.txt";
        setenv("KQ_SPEECH_RECORD", speechRecord.c_str(), 1);
        frame->speech = std::make_unique<SpeechEngines>(
            [this](const wxString& caption, const wxString& text) { boxes.push_back((caption + ": " + text).utf8_string()); },
            KQ_BIN_DIR, [this] { return program.path() + "/boyctrl.log"; });
    }
    void TearDown() override {
        FrameTest::TearDown();
        unsetenv("KQ_SPEECH_RECORD");
    }

    // Everything the bridges were asked to say so far, one call per line.
    std::string Spoken() const {
        std::ifstream in(speechRecord);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string speechRecord;
};
