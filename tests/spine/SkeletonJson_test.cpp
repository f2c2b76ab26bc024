/*
 * Checks how Spine skeleton JSON becomes skeleton data, and how the reader refuses input it can't
 * use. The first two tests load sample skeletons and compare parsed fields with known values, once
 * as stored and once with a length scale set on the reader. The last test feeds broken texts
 * straight to the reader and expects null, a stored reason and a single logged warning that
 * carries the source name. It ends with a path that can't be opened, which goes through the
 * file-reading entry point instead of the text one.
 */
#include "LogCapture.h"
#include "SkeletonJson.h"
#include "SpineFixtures.h"

#include "FileUtils.h"

#include <gtest/gtest.h>

TEST(SkeletonJson, ReadsBonesSlotsSkinsEventsAndAnimations) {
    auto data = test::loadSource("test_animated");
    // Ends the test on a failed load, since the lines below dereference the data.
    ASSERT_TRUE(data);
    EXPECT_EQ(data->bones.size(), 4u);
    // Parents are stored as positions in the bone list, so the third bone hangs from the second.
    EXPECT_EQ(data->bones[2].parentIndex, 1);
    EXPECT_EQ(data->slots.size(), 5u);
    EXPECT_EQ(data->slots[3].attachmentName, "face_happy");
    ASSERT_TRUE(data->getDefaultSkin());
    // Six attachments over five slots: a slot can have several to choose from, and its setup
    // attachment is picked by name, as with face_happy above.
    EXPECT_EQ(data->getDefaultSkin()->getAttachments().size(), 6u);
    ASSERT_TRUE(data->findEvent("step"));
    EXPECT_EQ(data->findEvent("step")->intValue, 1);
    ASSERT_TRUE(data->findAnimation("jump"));
    EXPECT_FLOAT_EQ(data->findAnimation("jump")->getDuration(), 0.6f);
    EXPECT_FLOAT_EQ(data->findAnimation("shuffle")->getDuration(), 1.f);
}

TEST(SkeletonJson, ScaleMultipliesLengthsButNotAngles) {
    spine::SkeletonJson json(nullptr);
    // Set before the read, because the read produces the values checked below.
    json.setScale(0.5f);
    auto data = json.readSkeletonDataFile(test::skeletonSource("test_shapes"));
    ASSERT_TRUE(data);
    // The bone's x is 50 in the source, so a scale of 0.5 gives 25. Its 30 degree turn and its x
    // scale of 2 are not lengths and must come through unchanged.
    EXPECT_FLOAT_EQ(data->findBone("tilted")->x, 25.f);
    EXPECT_FLOAT_EQ(data->findBone("tilted")->rotation, 30.f);
    EXPECT_FLOAT_EQ(data->findBone("tilted")->scaleX, 2.f);
}

TEST(SkeletonJson, MalformedInputGivesNoneWithAReason) {
    const std::string good = engine::FileUtils::getInstance().getStringFromFile(test::skeletonSource("test_animated"));
    // With an empty source the truncated case below would silently become a second copy of the
    // empty case.
    ASSERT_FALSE(good.empty());
    struct Case {
        // Printed when a check fails, to tell which row of the table broke; the reader never sees
        // it.
        const char* what;
        // Owns its characters, because the truncated case is built from a temporary substring that
        // a plain pointer would outlive.
        std::string text;
    };
    // The defects sit in otherwise small skeletons. Some need arithmetic to see. Two vertices
    // would be 4 plain floats, so 5 floats are read as weighted, and the first vertex (one bone,
    // index 0, 5, 5, weight 1) uses them all up. In the draw order, a moves from 0 to 1 while b
    // stays at 1, so both claim one place. The deform key starts at float 1 and brings 2 values,
    // ending at 3 where one vertex has only 2. Version 3.80 would get past a bare prefix
    // comparison with 3.8.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{ bones: "},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not an object", "[1, 2]"},
        {"no bones", R"({"bones": []})"},
        {"bone name a number", R"({"bones": [{"name": 3}]})"},
        {"parent after child", R"({"bones": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "root"}]})"},
        {"slot on a missing bone", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "x"}]})"},
        {"bad colour", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "color": "red"}]})"},
        {"unknown attachment type",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "sprite"}}}}]})"},
        {"weighted vertices short",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "boundingbox", "vertexCount": 2,
             "vertices": [1, 0, 5, 5, 1]}}}}]})"},
        {"triangle out of range",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "mesh", "uvs": [0,0, 1,0, 1,1],
             "vertices": [0,0, 1,0, 1,1], "triangles": [0, 1, 9]}}}}]})"},
        {"animation on a missing bone",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"x": {"rotate": [{"time": 0}]}}}}})"},
        {"keys out of order",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"time": 1}, {"time": 0}]}}}}})"},
        {"missing event",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"events": [{"time": 0, "name": "boom"}]}}})"},
        {"colliding draw order",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}],
             "animations": {"x": {"drawOrder": [{"time": 0, "offsets": [{"slot": "a", "offset": 1}, {"slot": "b", "offset": 0}]}]}}})"},
        {"weighted bone count beyond int",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "boundingbox", "vertexCount": 1,
             "vertices": [1e10, 0, 5, 5, 1]}}}}]})"},
        {"weighted bone index beyond int",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "boundingbox", "vertexCount": 1,
             "vertices": [1, 3e9, 5, 5, 1]}}}}]})"},
        {"a number beyond float",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "boundingbox", "vertexCount": 1,
             "vertices": [1e300, 0]}}}}]})"},
        {"vertex count that doubles past int",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "boundingbox", "vertexCount": 2147483647,
             "vertices": [0, 0]}}}}]})"},
        {"IK on a missing bone",
         R"({"bones": [{"name": "root"}], "ik": [{"name": "k", "bones": ["x"], "target": "root"}]})"},
        {"IK on three bones",
         R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"}],
             "ik": [{"name": "k", "bones": ["root", "a", "b"], "target": "root"}]})"},
        {"path constraint on a missing slot",
         R"({"bones": [{"name": "root"}], "path": [{"name": "p", "bones": ["root"], "target": "rail"}]})"},
        {"linked mesh without its parent",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "linkedmesh", "parent": "none"}}}}]})"},
        {"deform keys past the vertices",
         R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "boundingbox", "vertexCount": 1, "vertices": [0, 0]}}}}],
             "animations": {"x": {"deform": {"default": {"s": {"a": [{"time": 0, "offset": 1, "vertices": [1, 2]}]}}}}}})"},
        {"another version", R"({"skeleton": {"spine": "4.0.1"}, "bones": [{"name": "root"}]})"},
        {"an older version", R"({"skeleton": {"spine": "3.7.94"}, "bones": [{"name": "root"}]})"},
        {"a version that only starts like ours", R"({"skeleton": {"spine": "3.80"}, "bones": [{"name": "root"}]})"},
        {"curve of the wrong type",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"time": 0, "curve": true}, {"time": 1}]}}}}})"},
    };
    for (const Case& c : cases) {
        // A new capture and a new reader for each row keep the warning count and the error text
        // from mixing with those of the row before.
        test::LogCapture log;
        spine::SkeletonJson json(nullptr);
        // The second argument is only a label here, as the text is already in memory; the last
        // check of the loop looks for it in the log.
        EXPECT_EQ(json.readSkeletonData(c.text, "bad.json"), nullptr) << c.what;
        EXPECT_FALSE(json.getError().empty()) << c.what;
        EXPECT_EQ(log.warnings(), 1) << c.what;
        // Guards the call to front() below, which is undefined on an empty list. A failure here
        // leaves the whole test, so the remaining rows don't run.
        ASSERT_FALSE(log.lines().empty()) << c.what;
        EXPECT_NE(log.lines().front().second.find("bad.json"), std::string::npos) << c.what << ": the error names the file";
    }
    // Declared after the loop, so its count covers just the missing file.
    test::LogCapture log;
    spine::SkeletonJson json(nullptr);
    EXPECT_EQ(json.readSkeletonDataFile("/nonexistent/none.json"), nullptr);
    EXPECT_EQ(log.warnings(), 1);
}
