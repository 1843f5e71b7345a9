// The settings record: its start values, and what a frame is given of it.
#include <gtest/gtest.h>

#include "app/settings.h"

// Checks the start values twice: after a plain reset, then after setters have moved settings away
// from them, so a field that the reset forgets shows up in the second pass.
TEST(ViewSettingsRecord, StartsAtTheStartValuesAndResetBringsThemBack) {
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "fresh" : "after changes and a reset");
        if (pass == 1) {
            setRenderMode(RenderMode::Points);
            setTrail(true);
            setScale(404.4f);
            // Takes the counter from 0 to 1, so that its return to 0 can be seen.
            advanceFrameCounter();
            setObjectSource(ObjectSource::Lathe);
            setSphericalUV(true);
            setHeightFromTexture(true);
            setWireframeTexture(true);
        }
        resetViewSettings();
        const ViewSettings& s = viewSettings();
        EXPECT_EQ(s.frame.mode, RenderMode::TexturedLineEnvironment);
        EXPECT_FALSE(s.frame.trail);
        EXPECT_EQ(s.frame.scale, 0.0f);  // start-up sets 337
        EXPECT_EQ(s.frame.centreX, 600);
        EXPECT_EQ(s.frame.centreY, 337);
        EXPECT_EQ(s.frame.depthOffset, 1000);
        EXPECT_EQ(s.frame.frameCounter, 0u);
        EXPECT_EQ(s.frame.tilt, Tilt::Tumbling);
        EXPECT_EQ(s.objectSource, ObjectSource::FileModel);
        EXPECT_EQ(s.sphericalUV, 0);
        EXPECT_EQ(s.heightFromTexture, 0);
        EXPECT_EQ(s.wireframeTexture, 0);
    }
}

TEST(ViewSettingsRecord, TheTiltFollowsTheSourceAndTheCounterTurnsOnceIn256) {
    struct Case {
        ObjectSource source;
        Tilt tilt;
    };
    // Only a model file and the tetrahedron tumble; the settings of the view stay.
    resetViewSettings();
    // Neither value is a start value, so a source change that also reset the view would fail the
    // checks in the loop.
    setRenderMode(RenderMode::BumpTexture);
    setScale(404.4f);
    // The reset leaves a tumbling file model, and the cases alternate from Fixed, so each one has
    // to change the tilt.
    for (const Case& c : {Case{ObjectSource::BuiltInShape, Tilt::Fixed},
                          {ObjectSource::Tetrahedron, Tilt::Tumbling},
                          {ObjectSource::Lathe, Tilt::Fixed},
                          {ObjectSource::FileModel, Tilt::Tumbling}}) {
        SCOPED_TRACE(int(c.source));
        setObjectSource(c.source);
        EXPECT_EQ(viewSettings().frame.tilt, c.tilt);
        EXPECT_EQ(viewSettings().frame.mode, RenderMode::BumpTexture);
        EXPECT_EQ(viewSettings().frame.scale, 404.4f);
    }
    // Counts on from the 0 the reset left: step 255 gives 255 and step 256 gives 0 again.
    for (uint32_t i = 1; i <= 256; ++i) {
        advanceFrameCounter();
        ASSERT_EQ(viewSettings().frame.frameCounter, i % 256);
    }
    // The settings outlive the test, so the start values are put back for whatever runs next in
    // this process.
    resetViewSettings();
}
