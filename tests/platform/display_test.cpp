// Display objects: transforms between spaces, bounds and box hit tests, the 3D projection,
// colour transforms and filters, and what the renderers are given to draw.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render.h"
#include "support.h"

using plat::Clip;
using plat::Point;

namespace {

const char* kPictures = R"({"format":"romp-library/1",
  "pictures":{"ball":{"file":"pictures/ball.svg","width":80,"height":80,"originX":40,"originY":40}},
  "symbols":{"Ball":{"layers":[{"instance":"Skin","picture":"ball"}]},
             "Pair":{"layers":[{"instance":"A","symbol":"Ball","keys":[{"x":100,"y":100}]},
                               {"instance":"B","symbol":"Ball","keys":[{"x":300,"y":100}]}]}}})";

struct DisplayTest : test::StageTest {
    std::shared_ptr<plat::Library> l = test::lib(kPictures);
    Clip* pair = nullptr;
    Clip *a = nullptr, *b = nullptr;
    void SetUp() override {
        test::StageTest::SetUp();
        pair = place(l, "Pair");
        a = pair->clip("A");
        b = pair->clip("B");
    }
};

void expectNear(Point p, Point q, double eps = 1e-9) {
    EXPECT_NEAR(p.x, q.x, eps);
    EXPECT_NEAR(p.y, q.y, eps);
}

TEST_F(DisplayTest, PointsMapThroughNestedTransformsAndBack) {
    pair->setX(50), pair->setY(-20), pair->setScaleX(-2), pair->setRotation(90);
    a->setScaleY(0.5), a->setRotation(-30);
    for (Point p : {Point{0, 0}, Point{10, 0}, Point{-7, 33}}) {
        Point g = a->localToGlobal(p);
        expectNear(a->globalToLocal(g), p);
    }
    // Mirrored by the parent: its x axis points down the stage after the quarter turn.
    expectNear(pair->localToGlobal({10, 0}), {50, -20 - 20});
    // Rotation is kept in (-180, 180].
    a->setRotation(270);
    EXPECT_DOUBLE_EQ(a->rotation(), -90);
    a->setRotation(-180);
    EXPECT_DOUBLE_EQ(a->rotation(), 180);
}

TEST_F(DisplayTest, BoundsInAnySpaceAndBoxHitTests) {
    a->setScaleX(2);
    auto r = a->getBounds();
    EXPECT_DOUBLE_EQ(r.x, 20);
    EXPECT_DOUBLE_EQ(r.y, 60);
    EXPECT_DOUBLE_EQ(r.w, 160);
    EXPECT_DOUBLE_EQ(r.h, 80);
    auto inB = a->getBounds(b);
    EXPECT_DOUBLE_EQ(inB.x, -280);
    EXPECT_DOUBLE_EQ(inB.y, -40);
    auto own = a->getBounds(a);
    EXPECT_DOUBLE_EQ(own.x, -40);
    EXPECT_DOUBLE_EQ(own.w, 80);
    auto whole = pair->getBounds();
    EXPECT_DOUBLE_EQ(whole.x, 20);
    EXPECT_DOUBLE_EQ(whole.right(), 340);

    struct Case {
        const char* what;
        double bx;
        bool hit;
    };
    a->setScaleX(1);
    for (Case k : {Case{"apart", 300, false}, Case{"overlapping", 150, true}, Case{"same place", 100, true}}) {
        b->setX(k.bx);
        EXPECT_EQ(a->hitTestObject(*b), k.hit) << k.what;
        EXPECT_EQ(b->hitTestObject(*a), k.hit) << k.what;
    }
    // An empty clip has no box to hit.
    auto empty = std::make_shared<Clip>();
    pair->addChild(empty);
    empty->setX(100), empty->setY(100);
    EXPECT_FALSE(empty->hitTestObject(*a));
}

TEST_F(DisplayTest, DepthZeroWithoutRotationIsExactlyThe2DPlacement) {
    pair->setX(13.25), pair->setY(-7.5), pair->setRotation(33), pair->setScaleX(-1.5);
    a->setRotation(-12), a->setScaleY(0.75);
    std::vector<Point> before;
    for (Point p : {Point{0, 0}, Point{40, 40}, Point{-40, 17}}) before.push_back(a->localToGlobal(p));
    a->setPlacement3D(plat::Placement3D{0, 0, 0});
    int i = 0;
    for (Point p : {Point{0, 0}, Point{40, 40}, Point{-40, 17}}) {
        Point g = a->localToGlobal(p);
        EXPECT_EQ(g.x, before[size_t(i)].x);
        EXPECT_EQ(g.y, before[size_t(i)].y);
        ++i;
    }
}

TEST_F(DisplayTest, DepthAndRotationsProjectThroughTheStagePerspective) {
    plat::Perspective persp;
    double f = persp.focalLength();
    EXPECT_NEAR(f, 512 / std::tan(88.207905 / 2 * M_PI / 180), 1e-9);
    // On a clip at rest on the stage, depth f halves distances to the centre (512, 384).
    auto c = l->create("Ball");
    stage->addChild(c);
    c->setX(612), c->setY(384);
    c->setPlacement3D(plat::Placement3D{f, 0, 0});
    expectNear(c->localToGlobal({0, 0}), {562, 384});
    expectNear(c->localToGlobal({100, 0}), {612, 384});
    // Negative depth brings it nearer and larger.
    c->setPlacement3D(plat::Placement3D{-f / 2, 0, 0});
    expectNear(c->localToGlobal({0, 0}), {712, 384});
    // Turned about y, the picture narrows and its nearer edge grows.
    c->setX(512), c->setPlacement3D(plat::Placement3D{0, 0, 60});
    auto r = c->getBounds();
    EXPECT_LT(r.w, 50);
    EXPECT_GT(r.h, 80);
    // Turned part way, points map back to where they came from.
    c->setPlacement3D(plat::Placement3D{50, 20, 35});
    for (Point p : {Point{0, 0}, Point{30, -20}, Point{-40, 40}}) expectNear(c->globalToLocal(c->localToGlobal(p)), p, 1e-6);
    // Touches follow the projected shape.
    Point mid = c->localToGlobal({0, 0});
    EXPECT_EQ(stage->hitTest(mid), c->getChildByName("Skin"));
}

TEST_F(DisplayTest, ColourTransformsTintsAndFilters) {
    auto tint = plat::ColorTransform::tint(0xAC2D37);
    EXPECT_TRUE(tint.isTint());
    EXPECT_EQ(tint.color(), 0xAC2D37u);
    EXPECT_EQ(tint.redMultiplier, 0);
    EXPECT_EQ(tint.redOffset, 0xAC);
    EXPECT_EQ(tint.alphaMultiplier, 1) << "a tint keeps the transparency";
    // Assigning copies: later changes to the value do not reach the object.
    a->setColorTransform(tint);
    tint.setColor(0x35A1C5);
    EXPECT_EQ(a->colorTransform().color(), 0xAC2D37u);
    std::vector<plat::ColorMatrixFilter> fs(1);
    a->setFilters(fs);
    fs[0].matrix[0] = 0.5;
    EXPECT_EQ(a->filters()[0].matrix[0], 1);

    // A parent's transform acts after its child's.
    plat::ColorTransform half;
    half.redMultiplier = 0.5;
    half.redOffset = 10;
    auto both = half.concat(plat::ColorTransform::tint(0x640000));
    EXPECT_DOUBLE_EQ(both.redOffset, 100 * 0.5 + 10);
    EXPECT_DOUBLE_EQ(both.redMultiplier, 0);
}

TEST_F(DisplayTest, DrawItemsAreTheVisiblePicturesBottomToTopWithTheirColours) {
    auto* skinA = a->getChildByName("Skin");
    std::vector<plat::DrawItem> items;
    plat::collectDrawItems(*stage, items);
    ASSERT_EQ(items.size(), 2u);
    expectNear(items[0].corners[0], {60, 60});
    expectNear(items[1].corners[2], {340, 140});
    // Colour: the tint of the clip, the alpha of the chain, a diagonal filter on the parent.
    a->setColorTransform(plat::ColorTransform::tint(0x102030));
    a->setAlpha(0.5);
    plat::ColorMatrixFilter dim;
    dim.matrix[0] = dim.matrix[6] = dim.matrix[12] = 0.5;
    pair->setFilters({dim});
    b->setVisible(false);
    items.clear();
    plat::collectDrawItems(*stage, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].asset, static_cast<plat::Picture*>(skinA)->asset().get());
    EXPECT_DOUBLE_EQ(items[0].color.alphaMultiplier, 0.5);
    EXPECT_DOUBLE_EQ(items[0].color.redOffset, 0x10 * 0.5);
    EXPECT_DOUBLE_EQ(items[0].color.blueOffset, 0x30 * 0.5);
}

TEST_F(DisplayTest, DrawCornersAreWhereThePicturesOwnMappingPutsThemAnyDepthIntoTheTree) {
    // Turned, mirrored and scaled clips, with a 3D placement above one ball and below the other.
    pair->setX(50), pair->setY(-20), pair->setScaleX(-2), pair->setRotation(30);
    a->setScaleY(0.5), a->setRotation(-30);
    b->setPlacement3D(plat::Placement3D{120, 10, 25});
    auto inner = l->create("Ball");
    inner->setX(15), inner->setRotation(45);
    b->addChild(inner);
    auto deep = l->create("Pair");
    deep->setPlacement3D(plat::Placement3D{0, 0, 0});  // flat: still a plain matrix
    deep->setScaleX(0.5);
    a->addChild(deep);
    std::vector<plat::DrawItem> items;
    plat::collectDrawItems(*stage, items);
    std::vector<plat::DisplayObject*> skins;
    std::function<void(plat::DisplayObject&)> walk = [&](plat::DisplayObject& o) {
        if (auto* c = dynamic_cast<Clip*>(&o))
            for (int i = 0; i < c->numChildren(); ++i) walk(*c->getChildAt(i));
        else
            skins.push_back(&o);
    };
    walk(*pair);
    ASSERT_EQ(items.size(), skins.size());
    ASSERT_EQ(items.size(), 5u);
    const Point local[4] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    for (size_t i = 0; i < items.size(); ++i)
        for (int k = 0; k < 4; ++k) expectNear(items[i].corners[k], skins[i]->localToGlobal(local[k]), 1e-6);
}

TEST_F(DisplayTest, NonDiagonalFiltersReachTheRendererAsAMatrix) {
    // Greyscale on the parent, a red tint on the child: the child's pixels become grey of the tint.
    plat::ColorMatrixFilter grey;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grey.matrix[size_t(r * 5 + c)] = 1.0 / 3;
    pair->setFilters({grey});
    a->setColorTransform(plat::ColorTransform::tint(0x960000));
    b->setVisible(false);
    std::vector<plat::DrawItem> items;
    plat::collectDrawItems(*stage, items);
    ASSERT_EQ(items.size(), 1u);
    // Apply the composed matrix to an opaque white pixel.
    auto& m = items[0].colorMatrix.matrix;
    double px[4] = {255, 255, 255, 255}, out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = m[size_t(r * 5 + 4)];
        for (int c = 0; c < 4; ++c) out[r] += m[size_t(r * 5 + c)] * px[c];
    }
    EXPECT_NEAR(out[0], 50, 1e-9);
    EXPECT_NEAR(out[1], 50, 1e-9);
    EXPECT_NEAR(out[2], 50, 1e-9);
    EXPECT_NEAR(out[3], 255, 1e-9);
}

}  // namespace

namespace {
TEST(ChildOrder, BringingToTheFrontStaysBelowChildrenThatStayOnTop) {
    // a b [home] c: home stays on top; c, placed above it in the artwork, keeps its place.
    auto parent = std::make_shared<Clip>();
    std::map<std::string, std::shared_ptr<Clip>> k;
    for (const char* n : {"a", "b", "home", "c"}) {
        k[n] = std::make_shared<Clip>();
        k[n]->name = n;
        parent->addChildAt(k[n], parent->numChildren());
    }
    k["home"]->staysOnTop = true;
    auto order = [&] {
        std::string s;
        for (int i = 0; i < parent->numChildren(); ++i) s += parent->getChildAt(i)->name + " ";
        return s;
    };
    parent->addChild(k["a"]);
    EXPECT_EQ(order(), "b a home c ");
    parent->addChild(k["c"]);
    EXPECT_EQ(order(), "b a c home ") << "brought to the front from above, it goes below too";
    auto d = std::make_shared<Clip>();
    d->name = "d";
    parent->addChild(d);
    EXPECT_EQ(order(), "b a c d home ") << "a new child too";
    parent->addChild(k["home"]);
    EXPECT_EQ(order(), "b a c d home ");
    parent->addChildAt(k["a"], parent->numChildren());
    EXPECT_EQ(order(), "b c d home a ") << "an explicit index is kept";
}
}  // namespace
