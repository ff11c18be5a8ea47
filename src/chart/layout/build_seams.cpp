// Stand-ins for the axis drawing and the grid-line build, which come with
// their own files: until then an axis and a grid line build no nodes. The
// file goes when they land.
#include "chart/layout/axis.h"
#include "chart/layout/grid_line.h"

void FCAxis::draw(FGScene* scene, bool animate, bool interactive)
{
    (void)scene;
    (void)animate;
    (void)interactive;
}

void FCGridLine::build(FCPlotArea* plotArea, FCHAxis* hAxis, FCVAxis* vAxis, FGScene* scene, bool animate)
{
    (void)plotArea;
    (void)hAxis;
    (void)vAxis;
    (void)scene;
    (void)animate;
}

bool FCGridLine::isShown(FCHAxis* hAxis, FCVAxis* vAxis) const
{
    (void)hAxis;
    (void)vAxis;
    return false;
}
