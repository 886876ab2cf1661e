/*
 * Measures text in code points, so a surrogate pair counts once.
 */
#include "store/text_length.h"

#include <QList>

namespace qb {

bool lengthWithin(const QString& text, int min, int max) {
    const auto characters = text.toUcs4().size();
    return characters >= min && characters <= max;
}

}  // namespace qb
