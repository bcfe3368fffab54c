/*
 * Awake records the local position and angles of each descendant in parallel lists, and OnDisable
 * writes them back by index. Scale and the object's own transform are not recorded.
 */
#include "world/AnimatorReseter.h"

#include "platform/animation/Animator.h"

namespace dm {

namespace {
// Depth first, each parent before its children; o itself is left out.
void CollectDescendants(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
    for (SceneObject* ch : o.children()) {
        out.push_back(ch);
        CollectDescendants(*ch, out);
    }
}
}  // namespace

void AnimatorReseter::Awake() {
    spriteChildTrans.clear();
    CollectDescendants(object(), spriteChildTrans);
    posReset.clear();
    rotReset.clear();
    for (const Ref<SceneObject>& ch : spriteChildTrans) {
        posReset.push_back(ch->localPosition);
        rotReset.push_back(ch->localEulerAngles());
    }
}

void AnimatorReseter::OnDisable() {
    Animator* animator = object().GetComponent<Animator>();
    if (animator) animator->SetEnabled(false);
    // A descendant destroyed since Awake is skipped, and its entry stays so the indices still
    // match.
    for (size_t i = 0; i < spriteChildTrans.size(); ++i)
        if (SceneObject* ch = spriteChildTrans[i].get()) {
            ch->localPosition = posReset[i];
            ch->SetLocalEulerAngles(rotReset[i]);
        }
    if (animator) animator->SetEnabled(true);
}

}  // namespace dm
