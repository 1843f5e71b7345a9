// What a frame is given of the settings.
#include <gtest/gtest.h>

#include "app/settings.h"

TEST(FrameParamsFromSettings, EachSourceTurnsAsItShouldAndTheViewIsCopied) {
    struct Case {
        ObjectSource source;
        Tilt tilt;
    };
    // Only a model file and the tetrahedron tumble.
    const Case cases[] = {{ObjectSource::FileModel, Tilt::Tumbling},
                          {ObjectSource::BuiltInShape, Tilt::Fixed},
                          {ObjectSource::Tetrahedron, Tilt::Tumbling},
                          {ObjectSource::Lathe, Tilt::Fixed}};
    for (const Case& c : cases) {
        ViewSettings s;
        s.objectSource = c.source;
        s.mode = RenderMode::BumpTexture;
        s.trail = 0xFF;  // what the trail key leaves
        s.scale = 404.4f;
        // A negative and a large centre must both arrive unchanged, so frameParamsFrom may not
        // clamp them.
        s.centreX = -3;
        s.centreY = 4000;
        s.depthOffset = 1;
        s.frameCounter = 255;
        const FrameParams p = frameParamsFrom(s);
        SCOPED_TRACE(testing::Message() << "source " << int(c.source));
        EXPECT_EQ(p.tilt, c.tilt);
        EXPECT_EQ(p.mode, RenderMode::BumpTexture);
        EXPECT_TRUE(p.trail);
        // Exact float equality is right here: the scale is handed on without arithmetic, and both
        // sides come from the same literal.
        EXPECT_EQ(p.scale, 404.4f);
        EXPECT_EQ(p.centreX, -3);
        EXPECT_EQ(p.centreY, 4000);
        EXPECT_EQ(p.depthOffset, 1);
        EXPECT_EQ(p.frameCounter, 255u);
    }
    // Default settings give no trail, so the true value checked in the loop has to come from the
    // 0xFF and cannot be a constant.
    EXPECT_FALSE(frameParamsFrom(ViewSettings{}).trail);
}
