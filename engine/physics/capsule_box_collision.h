#pragma once
// Contacts between a capsule and a box (the player and the enemy against floors, walls and
// furniture), worked out exactly instead of by Bullet's iterative GJK: the nearest points of the
// capsule's axis and the box give the contact, one point a step, kept in a persistent manifold
// as Bullet's own algorithms keep theirs. Side contacts (walls, jambs) hold nothing back along
// the surface: an upright body pressed into one slides along it.

#include <btBulletCollisionCommon.h>

namespace lh {

// Registers the capsule–box algorithm (both orders) with `dispatcher`; `normal` and `swapped`
// must outlive it.
class CapsuleBoxCreateFunc final : public btCollisionAlgorithmCreateFunc {
 public:
  explicit CapsuleBoxCreateFunc(bool swapped) { m_swapped = swapped; }
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;
};

void RegisterCapsuleBox(btCollisionDispatcher& dispatcher, CapsuleBoxCreateFunc& normal,
                        CapsuleBoxCreateFunc& swapped);

}  // namespace lh
